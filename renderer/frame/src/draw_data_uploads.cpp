/*
 * Turns upload descriptions into buffer uploads by resolving each destination index to an entry of
 * the target list.
 */
#include "dlr/frame/draw_data_uploads.h"

namespace DLR {

std::vector<BufferUpload> toBufferUploads(const std::vector<DrawDataUpload> &uploads, std::span<BufferUploadTarget> targets) {
    std::vector<BufferUpload> result;
    result.reserve(uploads.size());
    for (const DrawDataUpload &upload : uploads) {
        // An upload whose destination lies past the targets is dropped, so the result can be
        // shorter than the input.
        if (upload.destination >= targets.size()) {
            continue;
        }
        BufferUpload &out = result.emplace_back();
        out.data = upload.data;
        out.begin = upload.range.begin;
        out.end = upload.range.end;
        out.stride = upload.stride;
        out.bufferFlags = upload.usage;
        for (rhi::RenderFormat format : upload.viewFormats) {
            if (format != rhi::RenderFormat::UNKNOWN) {
                out.viewFormats.push_back(format);
            }
        }
        // Points into the caller's span, which must outlive the result.
        out.target = &targets[upload.destination];
    }
    return result;
}

}  // namespace DLR
