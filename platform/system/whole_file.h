// Reading a whole file into memory with the C library's plain stdio.
//
// readWholeFile opens the file in binary mode, reads every byte into one
// string and closes it again. It tells apart a file that cannot be opened
// from one that opened but failed while being read, so each caller can word
// its own message; on anything but Read the bytes are not to be used.
#pragma once

#include <string>

namespace platform {

enum class WholeFileRead { Read, CannotOpen, CannotRead };

WholeFileRead readWholeFile(const std::string& path, std::string& bytes);

}  // namespace platform
