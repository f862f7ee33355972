#pragma once
// A check of a PLY file's header made before Assimp reads the file.
//
// Assimp 5.2's PLY reader loops for ever on a header that never reaches an "end_header" line: at the end
// of the file its line reader keeps handing back the last line, and the header loop keeps asking for the
// next one. So a file the reader takes for a PLY file (its first line begins with "ply", in any case; its
// second line is "format ascii" or "format binary_...") is handed to Assimp only when a complete line of
// its first PLY_HEADER_MAX_BYTES bytes, from the third line on, is "end_header" (blanks before it and
// anything after a blank allowed, as the reader allows). Lines are split as that reader splits them: a
// line ends at '\n', '\r', '\f' or a NUL byte, and a line end that starts a read skips on to the next '\n'.
// A header that declares an element name twice ("element vertex 3", later "element vertex 4") is refused
// too: the reader then writes past its own arrays and the heap is corrupted (the program aborts when the
// scene is freed).
// Nothing else of the header is checked: the reader skips lines it does not know (some exporters write
// free text into the header), and fails cleanly on the other errors, a missing or unknown format line
// among them.
//
// No GL, no Assimp here.

#include <cstddef>
#include <string>

// Bytes of a PLY file its header must end within: the reader's first block, far more than any real
// header (a few hundred bytes, a few kilobytes with many comments).
constexpr std::size_t PLY_HEADER_MAX_BYTES = std::size_t(1) << 20;

// Whether these first bytes of a file would pass the PLY reader's check of its first line.
bool startsLikePly(const char* bytes, std::size_t size);

// False for bytes the PLY reader takes for a PLY file whose header has no complete "end_header" line
// within its first PLY_HEADER_MAX_BYTES bytes (of these), or declares an element name twice before it;
// true for any other bytes.
bool plyHeaderEnds(const char* bytes, std::size_t size);

// The same for the first bytes of a file. True for a file that can't be read: the import reports it.
bool plyFileHeaderEnds(const std::string& path);
