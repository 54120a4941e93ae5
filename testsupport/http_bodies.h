// Response bodies as servers send them, for tests of what decodes them:
// compressed with zlib (gzip, the zlib format, raw deflate) and framed in
// chunks.
#pragma once

#include <string>
#include <vector>

namespace drive {

std::string Gzip(const std::string& bytes);
std::string ZlibDeflate(const std::string& bytes);
std::string RawDeflate(const std::string& bytes);
// The chunked transfer coding with chunks of at most `piece` bytes, the
// last chunk and the blank line after it.
std::string Chunked(const std::string& bytes, size_t piece = 16);

}  // namespace drive
