#pragma once

#include "EditorSession.h"
#include "editor/PluginEditorParts.h"
#include "plugin/GesturePrefs.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace juce
{
// Rectangles read as "x y w h" in test failures.
inline void PrintTo (const Rectangle<int>& r, std::ostream* os)
{
    *os << r.toString();
}
} // namespace juce

namespace editortest
{
// What a host sees of parameter edits: each begin, change and end of a change
// gesture, by parameter index.
class HostGestureLog : public juce::AudioProcessorListener
{
public:
    enum class Kind
    {
        begin,
        change,
        end,
    };

    struct Event
    {
        Kind kind;
        int index;
        float value;
    };

    explicit HostGestureLog (juce::AudioProcessor& observed) : processor (observed) { processor.addListener (this); }
    ~HostGestureLog() override { processor.removeListener (this); }

    void clear() { events.clear(); }

    int count (Kind kind, int index = -1) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == kind && (index < 0 || e.index == index) ? 1 : 0;
        return n;
    }

    // Exactly one begin and one end in total, both for this parameter, with
    // every change between them.
    ::testing::AssertionResult isOneGestureOn (int index) const
    {
        if (count (Kind::begin) != 1 || count (Kind::end) != 1 || count (Kind::begin, index) != 1 ||
            count (Kind::end, index) != 1)
            return ::testing::AssertionFailure() << describe();
        bool inside = false;
        for (const auto& e : events)
        {
            if (e.kind == Kind::begin)
                inside = true;
            else if (e.kind == Kind::end)
                inside = false;
            else if (! inside || e.index != index)
                return ::testing::AssertionFailure() << "change outside the gesture: " << describe();
        }
        return ::testing::AssertionSuccess();
    }

    juce::String describe() const
    {
        juce::StringArray parts;
        for (const auto& e : events)
            parts.add ((e.kind == Kind::begin ? "begin "
                        : e.kind == Kind::end ? "end "
                                              : "change ") +
                       juce::String (e.index));
        return parts.joinIntoString (", ");
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back ({ Kind::change, index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ Kind::begin, index, 0.0f });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ Kind::end, index, 0.0f });
    }

private:
    juce::AudioProcessor& processor;
    std::vector<Event> events;
};

// A processor with its real editor open on the desktop (so that clicks and
// keys take a user's way) or offscreen. The installed preferences are put
// back after every test.
class EditorFixture : public ::testing::Test
{
protected:
    using Presentation = qlx::snapshot::Presentation;

    void TearDown() override
    {
        session.reset();
        qlx::GesturePrefs::current() = savedPrefs;
    }

    void openEditor (bool onDesktop = true)
    {
        session = std::make_unique<qlx::snapshot::EditorSession> (processor, onDesktop);
    }

    DovraneEditor& editor() { return session->editor(); }
    DovraneEditor::Parts& parts() { return session->editor().getParts(); }

    juce::Component& named (const juce::String& name)
    {
        auto* found = session->find (name);
        if (found == nullptr)
            throw std::runtime_error (("no component named " + name).toStdString());
        return *found;
    }

    juce::Button& button (const juce::String& name)
    {
        auto* found = dynamic_cast<juce::Button*> (&named (name));
        if (found == nullptr)
            throw std::runtime_error (("not a button: " + name).toStdString());
        return *found;
    }

    void click (const juce::String& name, juce::ModifierKeys modifiers = {})
    {
        session->click (named (name), modifiers);
    }

    static int indexOf (const char* id) { return qlx::parameterIndex (id); }

    float plain (const char* id) const { return processor.parameters.getRawParameterValue (id)->load(); }

    // Sets a parameter the way a host does: a float normalised value.
    void setPlain (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    static void pump (int milliseconds = 20) { qlx::snapshot::EditorSession::pump (milliseconds); }

    DovraneProcessor processor;
    std::unique_ptr<qlx::snapshot::EditorSession> session;

private:
    qlx::GesturePrefs savedPrefs = qlx::GesturePrefs::current();
};
} // namespace editortest
