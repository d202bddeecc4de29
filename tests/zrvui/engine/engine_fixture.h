#pragma once
// A context with one document, and a listener that records what it hears.
#include <gtest/gtest.h>

#include "rml/core.h"

namespace zrvtest {

struct Heard {
    Rml::EventId id;
    Rml::EventPhase phase;
    Rml::Element* target;
    Rml::Element* current;
};

class RecordingListener : public Rml::EventListener {
public:
    void ProcessEvent(Rml::Event& event) override {
        heard.push_back({event.GetId(), event.GetPhase(), event.GetTargetElement(), event.GetCurrentElement()});
        parameters = event.GetParameters();
        if (stop) event.StopPropagation();
    }
    std::vector<Heard> heard;
    Rml::Dictionary parameters;
    bool stop = false;
};

// Collects what the engine logs, so that a test can require silence.
class LogCapture : public Rml::SystemInterface {
public:
    bool LogMessage(Rml::Log::Type, const Rml::String& message) override {
        lines.push_back(message);
        return true;
    }
    std::vector<Rml::String> lines;
};

// Answers the theme's name PrimaryL (the scroll bars' colour in the UI's
// base sheet) on top of the engine's colour parser.
class ThemeColours : public Rml::PropertyParserColour {
public:
    bool ParseValue(Rml::Property& property, const Rml::String& value,
                    const Rml::ParameterMap& parameters) const override {
        if (value == "PrimaryL" || value == "primaryl") {
            property = Rml::Property(Rml::Colourb{167, 191, 241, 255}, Rml::Unit::COLOUR);
            return true;
        }
        return PropertyParserColour::ParseValue(property, value, parameters);
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Rml::Initialise();
        context = Rml::CreateContext("test", {1920, 1080});
        document = context->CreateDocument();
    }
    void TearDown() override { Rml::Shutdown(); }

    // Appends a new element with the tag under parent.
    Rml::Element* add(Rml::Element* parent, const char* tag) { return parent->AppendChild(document->CreateElement(tag)); }

    Rml::Context* context = nullptr;
    Rml::ElementDocument* document = nullptr;
};

}  // namespace zrvtest
