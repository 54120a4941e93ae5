// Numbers typed into edit boxes: handles, identifiers, positions, sizes and
// the number-base converter all read their text the same way.
#pragma once

#include <cstdint>
#include <string>

namespace core {

// Full-width digits, signs and the full stop (GBK A3B0..A3B9, A3AB, A3AD,
// A3AE) folded to their ASCII forms; other bytes unchanged.
std::string FoldFullWidth(const std::string& text);
// The decimal real at the start of the text after folding (sign, digits,
// fraction, exponent), 0 when there is none.
double ReadNumber(const std::string& text);
// ReadNumber truncated toward zero and kept to its low 32 bits.
int32_t ReadInt(const std::string& text);

// A 64-bit number as decimal text.
std::string NumberText(int64_t value);

}  // namespace core
