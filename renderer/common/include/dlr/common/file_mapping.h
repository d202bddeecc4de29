#pragma once
// The renderer's readers of large files map them through the platform's
// mapping.
#include "platform/file_mapping.h"

namespace DLR {

using FileMapping = platform::FileMapping;

}  // namespace DLR
