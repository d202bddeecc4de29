// Vertex commands: copies into the vertex buffer, the per-vertex arrays of
// the workload with the records they refer to, CPU clip and screen
// positions, vertex modifications, depth branches and data overrides.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dlr/display_lists/rsp.h"
#include "dlr/display_lists/state.h"

namespace DLR {

namespace {

// Loads guest vertices into the vertex buffer and expands them into the workload's per-vertex
// arrays, which the triangle code indexes. The load commands differ in record layout but all end
// in processVertices, which first records changed transforms, lights, fog and look-at vectors,
// then appends the vertices and computes clip and screen positions. vertexIndices links each slot
// to its newest workload entry, and usedVertexBits tells whether a triangle already refers to it.
// Later commands modify those entries or branch on their depth.
constexpr uint32_t Lighting = 0x00020000;
constexpr uint32_t TextureGen = 0x00040000;
constexpr uint32_t TextureGenLinear = 0x00080000;
constexpr uint32_t Fog = 0x00010000;
constexpr uint32_t PointLighting = 0x00400000;

int16_t half(const uint8_t *bytes, uint32_t offset) {
    return int16_t(uint16_t(bytes[offset] << 8 | bytes[offset + 1]));
}

RSPVertex vertexFromBytes(const uint8_t *b) {
    RSPVertex v;
    v.x = half(b, 0);
    v.y = half(b, 2);
    v.z = half(b, 4);
    v.flag = half(b, 6);
    v.s = half(b, 8);
    v.t = half(b, 10);
    std::memcpy(v.color, b + 12, 4);
    return v;
}

// x * row0 + y * row1 + z * row2 of a three-row matrix.
void rotate(const float4 (&m)[3], float x, float y, float z, float (&out)[3]) {
    for (int i = 0; i < 3; i++) {
        out[i] = x * m[0][i] + y * m[1][i] + z * m[2][i];
    }
}

// The most bytes one vertex command reads: 256 records of 24 bytes.
constexpr uint32_t MaxRecordBytes = 256 * 24;

// The records of a vertex command at RDRAM address a; false when its slots
// leave the vertex buffer or its records leave guest memory.
bool readRecords(const RSP &rsp, uint32_t a, uint32_t count, uint32_t first, uint32_t stride, uint8_t *bytes) {
    // The slot checks run before the read, so count * stride fits the caller's buffer. First 250
    // with count 6 passes, while count 7 is refused.
    return count > 0 && first <= 255 && uint64_t(first) + count <= 256 && rsp.readGuest(a, count * stride, bytes);
}

}  // namespace

void RSP::setVertex(uint32_t address, uint32_t count, uint32_t first) {
    const uint32_t a = fromSegmentedMasked(address);
    uint8_t bytes[MaxRecordBytes];
    if (!readRecords(*this, a, count, first, 16, bytes)) {
        return;
    }
    for (uint32_t i = 0; i < count; i++) {
        vertices[first + i] = vertexFromBytes(&bytes[size_t(i) * 16]);
    }
    processVertices(a, first, first + count, 16);
}

// Loads 12-byte records that hold a color offset instead of a color. Their flag field is not
// written, so the slot keeps its former one.
void RSP::setVertexPD(uint32_t address, uint32_t count, uint32_t first) {
    const uint32_t a = fromSegmentedMasked4(address);
    uint8_t bytes[MaxRecordBytes];
    if (!readRecords(*this, a, count, first, 12, bytes)) {
        return;
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *b = &bytes[size_t(i) * 12];
        RSPVertex &v = vertices[first + i];
        v.x = half(b, 0);
        v.y = half(b, 2);
        v.z = half(b, 4);
        v.s = half(b, 8);
        v.t = half(b, 10);
        uint8_t color[4] = {};
        // The byte counts bytes from vertexColorBase, not colors: 8 selects the third color. If
        // the read fails, the slot keeps its old color.
        if (readGuest(vertexColorBase + b[7], 4, color)) {
            std::memcpy(v.color, color, 4);
        }
    }
    processVertices(a, first, first + count, 12);
}

// Loads 24-byte records that also carry the previous position at bytes 16 to 21. Velocity is
// current minus previous: x = 100 after 90 gives 10.
void RSP::setVertexWithPrevious(uint32_t address, uint32_t count, uint32_t first) {
    const uint32_t a = fromSegmentedMasked(address);
    uint8_t bytes[MaxRecordBytes];
    if (!readRecords(*this, a, count, first, 24, bytes)) {
        return;
    }
    Workload &w = state->workload();
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *b = &bytes[size_t(i) * 24];
        const RSPVertex v = vertexFromBytes(b);
        // Appended before processVertices runs, which leaves the velocity arrays alone for stride
        // 24. This lines up only if they matched the vertex count on entry.
        w.velFloats.insert(w.velFloats.end(), {float(int32_t(v.x) - half(b, 16)), float(int32_t(v.y) - half(b, 18)),
                                                float(int32_t(v.z) - half(b, 20))});
        w.tcVelFloats.insert(w.tcVelFloats.end(), {0.0f, 0.0f});
        vertices[first + i] = v;
    }
    processVertices(a, first, first + count, 24);
}

// Slot 0 overrides positions and slot 1 velocities. The addresses are kept as given and resolved
// at each vertex load, so later segment changes affect them.
void RSP::setVertexDataOverride(bool enabled, uint32_t slot, uint32_t table, uint32_t base) {
    if (slot > 1) {
        return;
    }
    overrideEnabled[slot] = enabled;
    overrideTable[slot] = table;
    overrideBase[slot] = base;
}

// Shared state is recorded only when its changed flag is set; otherwise new vertices point to the
// earlier record. The indices have to be settled before the arrays grow, because the resize calls
// fill the new entries with them.
void RSP::processVertices(uint32_t address, uint32_t begin, uint32_t end, uint32_t stride) {
    Workload &w = state->workload();
    const uint32_t gm = geometryMode();
    if (modelViewGroupChanged) {
        modelViewGroupIndex = int32_t(w.transformGroups.size());
        w.transformGroups.push_back(modelViewGroupStack[modelViewGroupStackSize - 1]);
        modelViewGroupChanged = false;
    }
    if (modelViewProjChanged || modelViewProjInserted) {
        recordWorldTransform();
    }
    // A negative index means no projection exists yet. Flushing first keeps earlier triangles with
    // the projection they were drawn under.
    if (projectionIndex < 0 || projectionChanged || viewportChanged) {
        state->flush();
        addProjection(getProjectionType());
    }

    if ((gm & Lighting) != 0) {
        // Changes made while lighting is off stay pending, as the flag is cleared only here.
        if (lightsChanged) {
            lightRecordIndex = uint32_t(w.rspLights.size());
            // One more than lightCount, for the ambient light that follows: two lights make three
            // records.
            lightRecordCount = lightCount + 1;
            const bool pointLights = pointLighting && (gm & PointLighting) != 0;
            for (uint32_t i = 0; i <= lightCount; i++) {
                const uint8_t *b = lights[i].bytes;
                RSPLight light;
                for (int c = 0; c < 3; c++) {
                    light.col[c] = float(b[c]) / 255.0f;
                    light.colc[c] = float(b[4 + c]) / 255.0f;
                }
                // A light is positional only if the microcode, the geometry mode and its own byte
                // 3 all say so. Bytes 8 to 13 then hold a 16-bit position instead of a signed
                // 8-bit direction.
                if (pointLights && b[3] != 0) {
                    light.posDir[0] = float(half(b, 8));
                    light.posDir[1] = float(half(b, 10));
                    light.posDir[2] = float(half(b, 12));
                    light.kc = b[3];
                    light.kl = b[7];
                    light.kq = b[14];
                } else {
                    rotate(extraNormalMatrix, float(int8_t(b[8])), float(int8_t(b[9])), float(int8_t(b[10])), light.posDir);
                }
                w.rspLights.push_back(light);
            }
            state->updateDrawStatusAttribute(DrawAttribute::Lights);
            lightsChanged = false;
        }
        lightIndex = uint16_t(lightRecordIndex);
        vertexLightCount = uint8_t(lightRecordCount);
    } else {
        lightIndex = 0;
        vertexLightCount = 0;
    }

    if ((gm & Fog) != 0) {
        if (fogChanged) {
            fogRecordIndex = uint32_t(w.rspFog.size());
            w.rspFog.push_back({fogMul, fogOffset});
            fogChanged = false;
        }
        // Shifted by one so that 0 can mean no fog; the first record gets index 1.
        fogIndex = uint16_t(fogRecordIndex + 1);
    } else {
        fogIndex = 0;
    }

    const bool textureGen = (gm & (Lighting | TextureGen)) == (Lighting | TextureGen);
    if (textureGen) {
        if (lookAtChanged) {
            lookAtRecordIndex = uint32_t(w.rspLookAt.size());
            RSPLookAt lookAt;
            rotate(extraNormalMatrix, lookAtX[0], lookAtX[1], lookAtX[2], lookAt.x);
            rotate(extraNormalMatrix, lookAtY[0], lookAtY[1], lookAtY[2], lookAt.y);
            w.rspLookAt.push_back(lookAt);
            lookAtChanged = false;
        }
        // Bit 0 marks generated coordinates, bit 1 the linear kind, and the record index sits
        // above them. Record 3 with linear gives 15, and record 0 still differs from 0, which
        // means none.
        lookAtIndex = uint16_t((lookAtRecordIndex << 2) | ((gm & TextureGenLinear) != 0 ? 2 : 0) | 1);
    } else {
        lookAtIndex = 0;
    }

    // Every per-vertex array grows once by n entries, then is written in place.
    const uint32_t base = uint32_t(w.worldIndices.size());
    const size_t n = end - begin;
    w.posFloats.resize(3 * (base + n));
    w.normColBytes.resize(4 * (base + n));
    w.tcFloats.resize(2 * (base + n));
    w.viewProjIndices.resize(base + n, viewProjIndex);
    w.worldIndices.resize(base + n, worldIndex);
    w.fogIndices.resize(base + n, fogIndex);
    w.lightIndices.resize(base + n, lightIndex);
    w.lightCounts.resize(base + n, vertexLightCount);
    w.lookAtIndices.resize(base + n, lookAtIndex);
    if (stride != 24) {
        w.velFloats.resize(3 * (base + n), 0.0f);
        w.tcVelFloats.resize(2 * (base + n), 0.0f);
    }
    // Combines 5 fraction bits of the coordinate with 16 of the scale: s = 1024 at scale 0x8000
    // gives 16 texels.
    const double tcScale = 4.76837158203125e-07;  // 2^-21
    for (uint32_t v = begin; v < end; v++) {
        const RSPVertex &vertex = vertices[v];
        const size_t i = base + (v - begin);
        float *position = &w.posFloats[3 * i];
        position[0] = float(vertex.x);
        position[1] = float(vertex.y);
        position[2] = float(vertex.z);
        std::memcpy(&w.normColBytes[4 * i], vertex.color, 4);
        float *texcoord = &w.tcFloats[2 * i];
        if (textureGen) {
            // Generated coordinates do not use the vertex's own s and t, so only the scale is
            // passed on.
            texcoord[0] = float(textureScaleS);
            texcoord[1] = float(textureScaleT);
        } else {
            texcoord[0] = float(double(int64_t(vertex.s) * textureScaleS) * tcScale);
            texcoord[1] = float(double(int64_t(vertex.t) * textureScaleT) * tcScale);
        }
        vertexIndices[v] = uint32_t(i);
        // The slot now names a fresh entry that no triangle refers to, so modifyVertex may change
        // it in place.
        usedVertexBits.reset(v);
    }
    // Has to precede the loop below, which computes clip positions from posFloats.
    overrideVertexData(address, begin, end, base, 0, w.posFloats, stride);
    overrideVertexData(address, begin, end, base, 1, w.velFloats, stride);

    const RSPViewport &viewport = viewportStack[viewportStackSize - 1];
    w.posTransformed.resize(base + n);
    w.posScreen.resize(base + n);
    for (size_t i = base; i < base + n; i++) {
        const float x = w.posFloats[3 * i], y = w.posFloats[3 * i + 1], z = w.posFloats[3 * i + 2];
        float4 &clip = w.posTransformed[i];
        for (int c = 0; c < 4; c++) {
            clip[c] = x * modelViewProj[0][c] + y * modelViewProj[1][c] + z * modelViewProj[2][c] + modelViewProj[3][c];
        }
        // Y is divided by -w because screen y grows downward: clip y equal to w, with scale and
        // translation 120, lands on row 0.
        w.posScreen[i] = {clip.x / clip.w * viewport.scale[0] + viewport.translate[0],
                          clip.y / -clip.w * viewport.scale[1] + viewport.translate[1],
                          clip.z / clip.w * viewport.scale[2] + viewport.translate[2], 0.0f};
    }
}

// Replaces the new entries with floats from a guest table that runs parallel to the vertex array
// at overrideBase. If the table range cannot be read, the values decoded from the vertices remain.
void RSP::overrideVertexData(uint32_t address, uint32_t begin, uint32_t end, uint32_t firstIndex, uint32_t slot,
                             std::vector<float> &array, uint32_t stride) {
    if (!overrideEnabled[slot]) {
        return;
    }
    const uint32_t base = fromSegmentedMasked(overrideBase[slot]);
    // An address below the mirrored array has no entry in the table.
    if (address < base) {
        return;
    }
    // The record number times three floats: an address 0x40 past base with stride 16 is record 4,
    // so its floats start at 12, or byte 48.
    const uint64_t k = uint64_t((address - base) / stride) * 3;
    const uint32_t count = end - begin;
    const uint64_t tableAddress = uint64_t(fromSegmentedMasked(overrideTable[slot])) + k * 4;
    const uint64_t bytes = uint64_t(count) * 12;
    if (tableAddress + bytes > 0xFFFFFFFFull) {
        return;
    }
    const uint8_t *table = state->fromRDRAM(uint32_t(tableAddress), uint32_t(bytes));
    if (table == nullptr || (uint64_t(firstIndex) + count) * 3 > array.size()) {
        return;
    }
    // No byte swap is needed on a little-endian host, since RDRAM words are already held reversed
    // and each float is one word.
    std::memcpy(&array[size_t(firstIndex) * 3], table, bytes);
}

// Changes one attribute of a loaded vertex. If a triangle already uses the vertex, the change goes
// to a copy, so that triangle keeps its look while later ones see the new value.
void RSP::modifyVertex(uint32_t vertex, uint32_t where, uint32_t value) {
    if (vertex >= VertexCount) {
        return;
    }
    Workload &w = state->workload();
    uint32_t i = vertexIndices[vertex];
    if (i >= w.worldIndices.size()) {
        return;
    }
    if (usedVertexBits.test(vertex)) {
        const uint32_t copy = uint32_t(w.worldIndices.size());
        auto duplicate = [](auto &array, uint32_t index, uint32_t width) {
            for (uint32_t c = 0; c < width; c++) {
                array.push_back(array[size_t(index) * width + c]);
            }
        };
        // The per-vertex arrays have to grow together, because worldIndices.size() serves as the
        // vertex count for all of them. An array added in processVertices needs a line here too.
        duplicate(w.posFloats, i, 3);
        duplicate(w.velFloats, i, 3);
        duplicate(w.normColBytes, i, 4);
        duplicate(w.tcFloats, i, 2);
        duplicate(w.tcVelFloats, i, 2);
        duplicate(w.viewProjIndices, i, 1);
        duplicate(w.worldIndices, i, 1);
        duplicate(w.fogIndices, i, 1);
        duplicate(w.lightIndices, i, 1);
        duplicate(w.lightCounts, i, 1);
        duplicate(w.lookAtIndices, i, 1);
        duplicate(w.posTransformed, i, 1);
        duplicate(w.posScreen, i, 1);
        // The slot moves to the copy, which is unused so far, so further changes before the next
        // triangle need no new copy.
        vertexIndices[vertex] = copy;
        usedVertexBits.reset(vertex);
        i = copy;
    }
    switch (where) {
    case 0x10:
        for (int c = 0; c < 4; c++) {
            w.normColBytes[size_t(i) * 4 + c] = uint8_t(value >> (24 - 8 * c));
        }
        // Without fog and light records the given color is used as it is, not as a normal to be
        // lit.
        w.fogIndices[i] = 0;
        w.lightIndices[i] = 0;
        w.lightCounts[i] = 0;
        break;
    case 0x14:
        // Coordinates have 5 fraction bits: 0x00400020 sets s = 2 and t = 1. Clearing the look-at
        // index below stops them from being generated instead.
        w.tcFloats[size_t(i) * 2] = float(int16_t(value >> 16)) / 32.0f;
        w.tcFloats[size_t(i) * 2 + 1] = float(int16_t(value)) / 32.0f;
        w.lookAtIndices[i] = 0;
        break;
    case 0x18:
        // Entries are pairs of target and value, where 2 * i means x and y and 2 * i + 1 means z.
        // The index is that of the copy if one was made.
        w.modifyPosUints.insert(w.modifyPosUints.end(), {2 * i, value});
        // Quarter pixels: an upper half of 0x0280 gives x = 160.
        w.posScreen[i].x = float(int16_t(value >> 16)) * 0.25f;
        w.posScreen[i].y = float(int16_t(value)) * 0.25f;
        break;
    case 0x1C:
        w.modifyPosUints.insert(w.modifyPosUints.end(), {2 * i + 1, value});
        w.posScreen[i].z = float(value) * (1.0f / 65536.0f);
        break;
    default:
        break;
    }
}

namespace {

// Leaves displayListPointer unchanged and returns false if the target lies outside RDRAM.
bool takeBranch(State &state, const RSP &rsp, uint32_t target, const uint8_t *&displayListPointer) {
    const uint8_t *destination = state.fromRDRAM(rsp.fromSegmentedMasked(target), 8);
    if (destination == nullptr) {
        return false;
    }
    // One 8-byte command before the target, so that an advance by one command arrives at it.
    displayListPointer = destination - 8;
    return true;
}

bool forced(const State &state, const RSP &rsp) {
    return rsp.forceBranch || (state.context.enhancementConfig != nullptr && state.context.enhancementConfig->f3dex.forceBranch);
}

}  // namespace

// Branches if the vertex lies nearer than zValue. A forced branch skips the vertex checks
// altogether, but the target still has to be readable.
bool RSP::branchZ(uint32_t target, uint32_t vertex, uint32_t zValue, const uint8_t *&displayListPointer) {
    if (!forced(*state, *this)) {
        // Command bits allow vertices up to 2047; the buffer has 256.
        if (vertex >= VertexCount) {
            return false;
        }
        const Workload &w = state->workload();
        const uint32_t i = vertexIndices[vertex];
        // zValue has 16 fraction bits, and the stored z was divided by 1024: z = 0.5 counts as
        // 512, so 0x02010000, or 513, branches. Equal depths do not, nor does NaN, because the
        // comparison is negated as a whole.
        if (i >= w.posScreen.size() || !(double(zValue) / 65536.0 > double(w.posScreen[i].z) * 1024.0)) {
            return false;
        }
    }
    return takeBranch(*state, *this, target, displayListPointer);
}

bool RSP::branchW(uint32_t target, uint32_t vertex, uint32_t wValue, const uint8_t *&displayListPointer) {
    if (!forced(*state, *this)) {
        if (vertex >= VertexCount) {
            return false;
        }
        const Workload &w = state->workload();
        const uint32_t i = vertexIndices[vertex];
        // Compares the whole number wValue with the unscaled clip w, so viewport and screen
        // position changes have no effect here.
        if (i >= w.posTransformed.size() || !(float(wValue) > w.posTransformed[i].w)) {
            return false;
        }
    }
    return takeBranch(*state, *this, target, displayListPointer);
}

}  // namespace DLR
