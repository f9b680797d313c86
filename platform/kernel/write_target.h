// Where a write lands when the file it names is a symbolic link. A link in a folder that others
// can write may have been put there by one of them, to have the write overwrite a file of their
// choosing with this user's rights; such a link is never followed by a write.
#pragma once

#include <string>

namespace pmhost::kernel {

// Whether a write may follow the symbolic link at `linkPath`: the folder that holds it can be
// written by nobody but its owner, and that owner is this user or root.
bool MayFollowLink(const std::string& linkPath);

// The file that a write to `path` reaches: `path` itself, or the file that the symbolic links at
// its end lead to, each one followed only where MayFollowLink allows. False, with errno EACCES,
// at a link that may not be followed (ELOOP for a chain that does not end).
bool ResolveWriteTarget(const std::string& path, std::string* target);

}  // namespace pmhost::kernel
