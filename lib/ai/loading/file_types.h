// Families of files that are told by their extension, in lower case, also outside the loader.
#pragma once

#include <array>

namespace ai {

inline constexpr std::array kOfficeExtensions{".ppt", ".pptx", ".doc", ".docx", ".xls", ".xlsx"};
inline constexpr std::array kImageExtensions{".jpg", ".jpeg", ".png", ".gif",
                                             ".bmp", ".tiff", ".webp"};

}  // namespace ai
