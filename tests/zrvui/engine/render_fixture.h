#pragma once
// The recording render interface installed over the layout fixture.
#include "../common/recording_renderer.h"
#include "layout_fixture.h"

namespace zrvtest {

class RenderTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        Rml::SetRenderInterface(recorder.GetAdaptedInterface());
    }
    void TearDown() override {
        Rml::SetRenderInterface(nullptr);
        LayoutTest::TearDown();
    }
    void render() {
        recorder.clear();
        context->Render();
    }
    RecordingRenderer recorder;
};

}  // namespace zrvtest
