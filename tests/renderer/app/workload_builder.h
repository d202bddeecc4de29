// Synthetic workloads for the frame-matching tests: cameras, world
// transforms with their vertices, framebuffer pairs, projections, draw calls
// and tiles, written straight into a workload slot.
#pragma once

#include <cstdint>
#include <vector>

#include "dlr/frame/frame_records.h"

namespace match_test {

inline DLR::TransformGroup group(uint32_t id, uint8_t order = 0) {
    DLR::TransformGroup g = DLR::TransformGroup::defaults();
    g.id = id;
    g.orderMode = order;
    g.vertexMode = 1;
    return g;
}

inline DLR::float4x4 translation(float x, float y, float z) {
    DLR::float4x4 m = DLR::float4x4::identity();
    m[3] = DLR::float4(x, y, z, 1.0f);
    return m;
}

inline DLR::float4x4 scaling(float x, float y, float z) {
    DLR::float4x4 m = DLR::float4x4::identity();
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
    return m;
}

struct Vertex {
    float x, y, z, s, t;
};

struct WorkloadBuilder {
    DLR::Workload &w;

    explicit WorkloadBuilder(DLR::Workload &workload, float period = 8092.0f) : w(workload) {
        w.reset();
        w.framebufferPairCount = 0;
        w.texcoordPeriod = DLR::float4(period, period, 0.0f, 0.0f);
    }

    uint32_t addGroup(const DLR::TransformGroup &g) {
        w.transformGroups.push_back(g);
        return uint32_t(w.transformGroups.size() - 1);
    }

    // A projection transform; the automatic group unless one is given.
    uint32_t addCamera(const DLR::float4x4 &view, const DLR::float4x4 &proj, uint32_t groupIndex = 0) {
        w.viewTransforms.push_back(view);
        w.projTransforms.push_back(proj);
        w.viewProjTransforms.push_back(view * proj);
        w.transformGroupIndices.push_back(groupIndex);
        return uint32_t(w.viewProjTransforms.size() - 1);
    }

    uint32_t addWorld(const DLR::float4x4 &m, uint32_t groupIndex, const std::vector<Vertex> &vertices = {}) {
        w.worldTransforms.push_back(m);
        w.worldGroupIndices.push_back(groupIndex);
        w.worldVertexStarts.push_back(uint32_t(w.worldIndices.size()));
        const uint16_t index = uint16_t(w.worldTransforms.size() - 1);
        for (const Vertex &v : vertices) {
            w.posFloats.insert(w.posFloats.end(), {v.x, v.y, v.z});
            w.velFloats.insert(w.velFloats.end(), {0.0f, 0.0f, 0.0f});
            w.tcFloats.insert(w.tcFloats.end(), {v.s, v.t});
            w.tcVelFloats.insert(w.tcVelFloats.end(), {0.0f, 0.0f});
            w.worldIndices.push_back(index);
            w.lookAtIndices.push_back(0);
        }
        return index;
    }

    // A pair drawing to the colour image at address; depth is used when
    // depthAddress is not 0. A last pair without calls is reused.
    uint32_t addPair(uint32_t address, uint16_t width = 320, uint32_t depthAddress = 0) {
        w.addFramebufferPair(address, 0, 2, width, depthAddress);
        DLR::FramebufferPair &pair = w.framebufferPairs[w.framebufferPairCount - 1];
        pair.depthRead = depthAddress != 0;
        return w.framebufferPairCount - 1;
    }

    DLR::FramebufferPair &pair() { return w.framebufferPairs[w.framebufferPairCount - 1]; }

    uint32_t addProjection(uint32_t type, uint32_t transformIndex) { return pair().addProjection(transformIndex, type); }

    // A call over world transforms first..last (none when last < first).
    DLR::DrawCall &addCall(uint16_t first, uint16_t last, uint32_t triangles = 1) {
        DLR::DrawCall call;
        call.minWorldMatrix = first;
        call.maxWorldMatrix = last;
        call.triangleCount = triangles;
        pair().addDrawCall(call);
        DLR::Projection &projection = pair().projections[pair().projectionCount - 1];
        return projection.drawCalls[projection.drawCallCount - 1];
    }

    // A tile of the last call.
    DLR::RDPTile &addTile(DLR::DrawCall &call, const DLR::RDPTile &tile, uint64_t textureKey = 0) {
        if (call.tileCount == 0) {
            call.tileIndex = uint32_t(w.rdpTiles.size());
        }
        call.tileCount++;
        w.rdpTiles.push_back(tile);
        DLR::DrawTile drawTile;
        drawTile.tileCopyId = textureKey;
        w.drawTiles.push_back(drawTile);
        return w.rdpTiles.back();
    }
};

}  // namespace match_test
