/*
 * Builds the multisampling state for a sample count, with fixed sample positions for 2, 4 and 8
 * samples. Without support for custom sample locations it returns the default state, whatever
 * count was asked for.
 */
#include "dlr/gpu_core/multisampling.h"

#include <initializer_list>

namespace DLR {

namespace {

// Overwrites the entries from 0 up, so the list must not be longer than sampleLocations; later
// entries keep their defaults.
void setLocations(rhi::RenderMultisampling &multisampling,
                  std::initializer_list<rhi::RenderMultisamplingLocation> locations) {
    uint32_t i = 0;
    for (const rhi::RenderMultisamplingLocation &location : locations) {
        multisampling.sampleLocations[i++] = location;
    }
}

}  // namespace

rhi::RenderMultisampling createMultisampling(uint32_t sampleCount, bool sampleLocationsSupported) {
    rhi::RenderMultisampling multisampling;
    if (!sampleLocationsSupported) {
        return multisampling;
    }
    // A count of 0 would make no valid pipeline: it means one sample.
    multisampling.sampleCount = sampleCount == 0 ? 1 : sampleCount;
    // Tests the requested count, so 0 and 1 both leave custom locations off.
    multisampling.sampleLocationsEnabled = sampleCount > 1;
    // Sixteenths of a pixel from its centre.
    switch (sampleCount) {
    case 2:
        setLocations(multisampling, {{2, 2}, {6, 6}});
        break;
    case 4:
        setLocations(multisampling, {{3, 1}, {7, 3}, {1, 5}, {5, 7}});
        break;
    case 8:
        setLocations(multisampling, {{4, 2}, {3, 5}, {6, 4}, {2, 1}, {1, 6}, {0, 3}, {5, 7}, {7, 0}});
        break;
    default:
        break;
    }
    return multisampling;
}

}  // namespace DLR
