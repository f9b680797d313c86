// The mail animation file: a 24-byte header whose bytes 20..23 hold the frame count, 18 unused
// bytes, the initial picture (a whole clock picture), then one record per later frame: the
// frame word (change count and loop flags), the mask word and the change mask, the data word and
// the changed bytes. Mask and data are each either plain or run-length compressed. Integers are
// little-endian. The encoder in tools/ writes this form and the player in mail/ reads it.
#pragma once

#include "os2def.h"
#include "render/clock_picture_size.h"

inline constexpr ULONG MAIL_HEADER_SIZE = 24;
inline constexpr ULONG MAIL_FRAME_COUNT_OFFSET = 20;
inline constexpr ULONG MAIL_PICTURE_OFFSET = MAIL_HEADER_SIZE + 18;
inline constexpr ULONG MAIL_FRAMES_OFFSET = MAIL_PICTURE_OFFSET + CLOCK_PIXELS_SIZE;

// The frame word.
inline constexpr USHORT CHANGE_COUNT_BITS = 0x3FFF;
// The loop begins at this frame (the first frame so marked).
inline constexpr USHORT LOOP_START = 0x4000;
// When the loop time is over as this frame is reached, it is the last one shown.
inline constexpr USHORT LOOP_CHECK = 0x8000;

// The mask word and the data word: the block that follows is compressed, and its length in
// bytes is in the other bits; else it is plain.
inline constexpr USHORT BLOCK_COMPRESSED = 0x8000;
inline constexpr USHORT BLOCK_LENGTH_BITS = 0x7FFF;

// One bit per picture byte: bit b of little-endian 32-bit word j stands for byte 32 * j + b.
inline constexpr ULONG CHANGE_MASK_SIZE = CLOCK_PIXELS_SIZE / 8;

// Run-length compression: RUN_ESCAPE 0 stands for the byte RUN_ESCAPE itself; RUN_ESCAPE n
// (1..255) for n + 1 further copies of the byte that stands just before the escape.
inline constexpr BYTE RUN_ESCAPE = 0x12;
inline constexpr ULONG LONGEST_RUN = 256;

// Expands the compressed block of sourceLength bytes at source into target, which has room for
// targetSize bytes. source[-1] must be readable: a run at the very start of a block repeats it
// (in a file, the high byte of the block's length word). Answers the number of bytes written,
// or -1, with nothing written, when the block ends inside an escape or would overrun target.
LONG ExpandRunLength(const BYTE* source, ULONG sourceLength, BYTE* target, ULONG targetSize);
