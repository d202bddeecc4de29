#pragma once
// The buffer uploader's records for a workload's draw-data arrays.
#include <span>
#include <vector>

#include "dlr/frame/frame_records.h"
#include "dlr/gpu_core/buffer_uploader.h"

namespace DLR {

// Each array over its upload range into the target its destination names
// (targets holds one per destination; one past its end is left out), with
// its usages and formatted views.
std::vector<BufferUpload> toBufferUploads(const std::vector<DrawDataUpload> &uploads, std::span<BufferUploadTarget> targets);

}  // namespace DLR
