// The Direct3D 12 interface and device: the adapter walk on synthetic lists,
// and the device that vkd3d makes on lavapipe.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d3d12_adapters.h"
#include "d3d12_memory_allocator.h"
#include "d3d12_test_env.h"

namespace {

using namespace rhi;
using rhi_test::D3D12Test;

// Checks how a Direct3D 12 adapter is chosen and named, and what the device made on it reports.
// The first tests call the adapter walk and the string conversions as plain functions, with a
// callback in place of opening a device. The next group puts made-up adapter lists behind a real
// factory and interface, so that naming and device creation run end to end on lavapipe. The last
// group reads the capabilities and descriptor heaps of the fixture's device, and forces one heap
// creation to fail.
constexpr uint64_t GiB = 1024ull * 1024 * 1024;

// Flags of 0 describe an ordinary hardware adapter; the software and remote flags make the walk
// skip an entry.
D3D12AdapterDesc adapter(const char16_t *name, uint64_t memory, uint32_t flags = 0) {
    D3D12AdapterDesc desc;
    desc.description = name;
    desc.dedicatedVideoMemory = memory;
    desc.flags = flags;
    return desc;
}

TEST(D3D12AdapterChoiceTest, MoreMemoryWinsAndAnExactNameWinsAndStopsTheWalk) {
    // chosen is an index into adapters, or -1 for none. opened lists the indices whose device was
    // tried, in order, and so shows how far the walk went.
    struct Case {
        const char *what;
        std::vector<D3D12AdapterDesc> adapters;
        std::string preferred;
        int chosen;
        std::vector<uint32_t> opened;
    };
    // Without a matching name the walk tries each adapter it does not skip, even a smaller one
    // after a larger: "8 GiB first" opens 0 and 1 and keeps 0. A matching name beats memory and
    // ends the walk, so "preferred first stops" opens only 0 and takes 4 GiB over 8.
    const std::vector<Case> cases = {
        {"8 GiB second", {adapter(u"Four", 4 * GiB), adapter(u"Eight", 8 * GiB)}, "", 1, {0, 1}},
        {"8 GiB first", {adapter(u"Eight", 8 * GiB), adapter(u"Four", 4 * GiB)}, "", 0, {0, 1}},
        {"preferred first stops", {adapter(u"Four", 4 * GiB), adapter(u"Eight", 8 * GiB)}, "Four", 0, {0}},
        {"preferred second", {adapter(u"Eight", 8 * GiB), adapter(u"Four", 4 * GiB)}, "Four", 1, {0, 1}},
        {"unknown name is like none", {adapter(u"Four", 4 * GiB), adapter(u"Eight", 8 * GiB)}, "Nine", 1, {0, 1}},
        {"equal memory keeps the first", {adapter(u"A", 4 * GiB), adapter(u"B", 4 * GiB)}, "", 0, {0, 1}},
        {"software and remote skipped",
         {adapter(u"Soft", 16 * GiB, DXGI_ADAPTER_FLAG_SOFTWARE), adapter(u"Far", 16 * GiB, DXGI_ADAPTER_FLAG_REMOTE),
          adapter(u"Four", 4 * GiB)},
         "",
         2,
         {2}},
        {"only software", {adapter(u"Soft", 4 * GiB, DXGI_ADAPTER_FLAG_SOFTWARE)}, "", -1, {}},
    };
    for (const Case &c : cases) {
        std::vector<uint32_t> opened;
        // The callback stands for opening a device; returning true reports success for each
        // adapter it is asked about.
        const int chosen = chooseD3D12Adapter(c.adapters, c.preferred, [&](uint32_t i) {
            opened.push_back(i);
            return true;
        });
        EXPECT_EQ(chosen, c.chosen) << c.what;
        EXPECT_EQ(opened, c.opened) << c.what;
    }
}

TEST(D3D12AdapterChoiceTest, AnAdapterWhoseDeviceFailsIsPassedOver) {
    const std::vector<D3D12AdapterDesc> adapters = {adapter(u"Eight", 8 * GiB), adapter(u"Four", 4 * GiB)};
    // Memory counts only for an adapter whose device opens: 8 GiB at index 0 fails, so 4 GiB at
    // index 1 wins. If none opens, the answer is -1.
    EXPECT_EQ(chooseD3D12Adapter(adapters, "", [](uint32_t i) { return i != 0; }), 1);
    EXPECT_EQ(chooseD3D12Adapter(adapters, "", [](uint32_t) { return false; }), -1);
}

TEST(D3D12AdapterChoiceTest, NamesListEveryAdapterButRemoteAndSoftwareOnes) {
    const std::vector<D3D12AdapterDesc> adapters = {adapter(u"Soft", 0, DXGI_ADAPTER_FLAG_SOFTWARE),
                                                    adapter(u"Gr\u00fcn \u00e9cran", 0), adapter(u"Far", 0, DXGI_ADAPTER_FLAG_REMOTE)};
    // The literal is split because a hex escape swallows all the hex digits that follow it, and
    // the c of "cran" is one.
    EXPECT_EQ(listD3D12DeviceNames(adapters), std::vector<std::string>{"Gr\xc3\xbcn \xc3\xa9" "cran"});
}

TEST(D3D12StringsTest, ConvertBothWaysAndRefuseIllFormedInput) {
    // The accented letter takes two bytes in UTF-8 and one UTF-16 unit, while the last character
    // takes four bytes and a surrogate pair.
    EXPECT_EQ(Utf8ToUtf16("a\xc3\xa9\xf0\x9f\x98\x80"), std::u16string(u"a\u00e9\U0001F600"));
    EXPECT_EQ(Utf16ToUtf8(u"a\u00e9\U0001F600"), "a\xc3\xa9\xf0\x9f\x98\x80");
    // The byte 0xC0 cannot occur in well-formed UTF-8. The whole input is refused, so the valid
    // "ok" in front of it does not survive.
    EXPECT_EQ(Utf8ToUtf16("ok\xc0\xaf"), u"");
    // A high surrogate means nothing without a low one after it.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "");
}

// Synthetic adapter lists whose devices all open on lavapipe.
class D3D12SyntheticAdaptersTest : public ::testing::Test {
protected:
    // Runs before the test body, so the driver is selected before any factory or device is made.
    void SetUp() override { rhi_test::selectLavapipeForD3D12(); }

    // The list and then the factory are moved along, and the interface ends up owning the factory.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    static std::unique_ptr<D3D12Interface> interfaceWith(std::vector<D3D12AdapterDesc> adapters) {
        std::unique_ptr<D3D12Factory> factory;
        EXPECT_EQ(D3D12Factory::createWithAdapters(std::move(adapters), factory), S_OK);
        return std::make_unique<D3D12Interface>(std::move(factory));
    }
};

TEST_F(D3D12SyntheticAdaptersTest, OnlyASoftwareAdapterGivesNoNamesAndNoDevice) {
    auto renderInterface = interfaceWith({adapter(u"Basic Render Driver", 0, DXGI_ADAPTER_FLAG_SOFTWARE)});
    // The interface counts as valid even without a usable adapter; the failure comes only when a
    // device is asked for.
    ASSERT_TRUE(renderInterface->isValid());
    EXPECT_TRUE(renderInterface->getDeviceNames().empty());
    testing::internal::CaptureStderr();
    EXPECT_EQ(renderInterface->createDevice(""), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to create a D3D12 device with the required features.\n");
}

TEST_F(D3D12SyntheticAdaptersTest, TheDeviceTakesTheLargerAdapterOrThePreferredOne) {
    auto renderInterface = interfaceWith({adapter(u"Four", 4 * GiB), adapter(u"Eight", 8 * GiB)});
    // Names keep the order of the list and are not sorted by memory.
    EXPECT_EQ(renderInterface->getDeviceNames(), (std::vector<std::string>{"Four", "Eight"}));

    auto device = renderInterface->createDevice("");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getDescription().name, "Eight");
    // Name and memory come from the made-up adapter entry, although the device itself runs on
    // lavapipe.
    EXPECT_EQ(device->getDescription().dedicatedVideoMemory, 8 * GiB);
    EXPECT_TRUE(device->getCapabilities().preferHDR);
    EXPECT_EQ(static_cast<D3D12Device *>(device.get())->adapter, 1);
    // Without this, the assignment below would destroy the first device only after the second had
    // been created.
    device.reset();

    device = renderInterface->createDevice("Four");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getDescription().name, "Four");
    EXPECT_EQ(static_cast<D3D12Device *>(device.get())->adapter, 0);
}

TEST_F(D3D12SyntheticAdaptersTest, HighPrecisionTargetsNeedMoreThan512MiB) {
    constexpr uint64_t MiB = 1024ull * 1024;
    // The limit is strict: exactly 512 MiB, or 536870912 bytes, gives false, and one byte more
    // gives true.
    for (const auto &[memory, preferHDR] : std::vector<std::pair<uint64_t, bool>>{{512 * MiB, false}, {512 * MiB + 1, true}}) {
        auto renderInterface = interfaceWith({adapter(u"One", memory)});
        auto device = renderInterface->createDevice("");
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->getCapabilities().preferHDR, preferHDR) << memory;
    }
}

using D3D12DeviceTest = D3D12Test;

TEST_F(D3D12DeviceTest, TheInterfaceListsLavapipeAndAcceptsDxil) {
    EXPECT_EQ(renderInterface->getCapabilities().shaderFormat, RenderShaderFormat::DXIL);
    ASSERT_FALSE(renderInterface->getDeviceNames().empty());
    EXPECT_EQ(device->getDescription().name, renderInterface->getDeviceNames().front());
    EXPECT_FALSE(static_cast<D3D12Interface *>(renderInterface.get())->tearingSupported);
}

TEST_F(D3D12DeviceTest, CapabilitiesAreWhatVkd3dAnswers) {
    const RenderDeviceCapabilities &caps = device->getCapabilities();
    D3D12Device *d = d3d12Device();
    EXPECT_EQ(caps.maxTextureSize, 16384u);
    EXPECT_TRUE(caps.geometryShader);
    EXPECT_FALSE(caps.raytracing);
    EXPECT_FALSE(caps.raytracingStateUpdate);
    EXPECT_FALSE(caps.sampleLocations);
    EXPECT_TRUE(caps.uma);
    EXPECT_TRUE(caps.reservedFlagC);
    EXPECT_TRUE(caps.descriptorIndexing);
    EXPECT_TRUE(caps.presentWait);
    EXPECT_FALSE(caps.displayTiming);
    EXPECT_TRUE(d->gpuUploadHeapFallback);
    EXPECT_NE(d->customUploadPool, nullptr);
    EXPECT_NE(d->customUploadPool->d3d, nullptr);
    // No raytracing, so no dummy layouts.
    EXPECT_EQ(d->rtDummyGlobalPipelineLayout, nullptr);
    EXPECT_EQ(d->rtDummyLocalPipelineLayout, nullptr);
    // Asked from 6.0; vkd3d answers 5.1.
    EXPECT_EQ(d->shaderModel, 0x51u);
    EXPECT_GT(d->timestampFrequency, 1u);
    EXPECT_FALSE(device->queryReservedA());
    EXPECT_FALSE(device->queryReservedB());
}

TEST_F(D3D12DeviceTest, SampleCountsOfAColourFormat) {
    EXPECT_EQ(device->getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM), 5u);
}

TEST_F(D3D12DeviceTest, TheFourDescriptorHeapsHaveTheirSizesAndVisibility) {
    D3D12Device *d = d3d12Device();
    struct Row {
        D3D12DescriptorHeapAllocator *allocator;
        uint32_t capacity;
        D3D12_DESCRIPTOR_HEAP_TYPE type;
        bool shaderVisible;
    };
    // Direct3D 12 allows shader visibility only for the view and sampler heaps, so the two target
    // heaps must report false.
    const Row rows[] = {
        {d->viewHeapAllocator.get(), 65536, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, true},
        {d->samplerHeapAllocator.get(), 1024, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, true},
        {d->colorTargetHeapAllocator.get(), 16384, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, false},
        {d->depthTargetHeapAllocator.get(), 16384, D3D12_DESCRIPTOR_HEAP_TYPE_DSV, false},
    };
    for (const Row &row : rows) {
        // A missing heap has to end the test here, since the next line calls into it.
        ASSERT_NE(row.allocator->heap, nullptr) << row.type;
        const D3D12_DESCRIPTOR_HEAP_DESC desc = row.allocator->heap->GetDesc();
        EXPECT_EQ(desc.NumDescriptors, row.capacity);
        EXPECT_EQ(desc.Type, row.type);
        // A newly made device has handed out none of its descriptors, so the whole capacity is
        // still free.
        EXPECT_EQ(row.allocator->freeCount, row.capacity);
        // The increment differs between devices, so it is compared with the device's own answer,
        // not with a constant.
        EXPECT_EQ(row.allocator->descriptorHandleIncrement, d->d3d->GetDescriptorHandleIncrementSize(row.type));
        EXPECT_NE(row.allocator->cpuDescriptorHandle, 0u);
        // The GPU handle must be nonzero for a shader-visible heap and 0 for the others, so a
        // mistake in either direction fails.
        EXPECT_EQ(row.allocator->gpuDescriptorHandle != 0, row.shaderVisible) << row.type;
    }
}

TEST_F(D3D12DeviceTest, AFailedDescriptorHeapLeavesAnAllocatorThatHandsOutNothing) {
    // The failure is set up after the fixture's device has made its own heaps and just before the
    // constructor below, so it strikes that allocator's heap.
    D3D12MA::failNextCalls(D3D12MA::Call::CreateDescriptorHeap, E_OUTOFMEMORY);
    testing::internal::CaptureStderr();
    D3D12DescriptorHeapAllocator allocator(d3d12Device(), 16, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CreateDescriptorHeap failed with error code 0x8007000E.\n");
    EXPECT_EQ(allocator.heap, nullptr);
    // Sixteen descriptors were asked for, but without a heap the free count is 0, so even a
    // request for one is refused.
    EXPECT_EQ(allocator.freeCount, 0u);
    EXPECT_EQ(allocator.allocate(1), D3D12DescriptorHeapAllocator::INVALID_OFFSET);
}

} // namespace
