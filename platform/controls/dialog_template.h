// A dialog template as read from a module's resources: the frame and its items, in template
// order (which is the order of the tab stops). The binary form is described in
// docs/resources.md; the reader refuses a template that is truncated or whose offsets run
// outside the resource, and never reads past its end.
#pragma once

#include <string>
#include <vector>

#include "os2def.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

namespace pmhost {

struct DialogPresParam {
  ULONG id = 0;  // PP_*
  std::vector<BYTE> value;
};

struct DialogItemTemplate {
  // A predefined class by its number (the low 16 bits of WC_BUTTON and friends; WC_FRAME's is
  // 1), or 0 when `className` names a registered class.
  ULONG classNumber = 0;
  std::string className;
  ULONG style = 0;
  ULONG id = 0;
  // Dialog units, lower-left origin, relative to the dialog (the frame's own position is
  // relative to the dialog's parent).
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  std::string text;  // UTF-8
  std::vector<DialogPresParam> presParams;
};

// An item for a template built in code: visible, without presentation parameters.
inline DialogItemTemplate VisibleDialogItem(ULONG classNumber, ULONG id, ULONG style, SHORT x,
                                            SHORT y, SHORT cx, SHORT cy, std::string text = {}) {
  DialogItemTemplate item;
  item.classNumber = classNumber;
  item.style = style | 0x80000000u;  // WS_VISIBLE
  item.id = id;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  item.text = std::move(text);
  return item;
}

struct DialogTemplate {
  DialogItemTemplate frame;
  std::vector<DialogItemTemplate> items;
};

// False, with *reason saying what is wrong, for bytes that are not a whole, sound template.
bool ReadDialogTemplate(const BYTE* data, ULONG size, DialogTemplate* out, std::string* reason);

}  // namespace pmhost

PMHOST_API_END
