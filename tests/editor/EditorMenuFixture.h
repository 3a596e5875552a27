#pragma once

#include "DesktopInput.h"
#include "sandbox/Sandbox.h"

#include "editor/PluginEditor.h"
#include "editor/PluginEditorParts.h"
#include "editor/platform/PlatformDialogs.h"
#include "plugin/PluginProcessor.h"
#include "presets/PresetFile.h"
#include "presets/PresetLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace menutest
{
// The desktop as the tests see it: every message box is recorded, a dialog
// waits until the test answers it, the clipboard is a string and "reveal"
// is a list of files.
class FakeDesktop : public qlx::PlatformDialogs
{
public:
    struct Message
    {
        Icon icon;
        std::string title;
        std::string text;

        friend bool operator== (const Message& a, const Message& b)
        {
            return a.icon == b.icon && a.title == b.title && a.text == b.text;
        }

        friend std::ostream& operator<< (std::ostream& out, const Message& m)
        {
            return out << (m.icon == Icon::warning ? "warning " : "info ") << m.title << ": " << m.text;
        }
    };

    void showMessage (Icon icon, const juce::String& title, const juce::String& text) override
    {
        messages.push_back ({ icon, title.toStdString(), text.toStdString() });
    }

    std::shared_ptr<juce::FileChooser> chooseFile (const FileRequest& request, FileCallback done) override
    {
        lastRequest = request;
        pending = std::move (done);
        return nullptr;
    }

    void copyToClipboard (const juce::String& text) override { clipboard = text; }
    juce::String clipboardText() override { return clipboard; }
    void reveal (const juce::File& file) override { revealed.push_back (file); }

    // Finishes the open dialog with a file, or with an empty file for cancel.
    void answer (const juce::File& chosen)
    {
        ASSERT_TRUE (pending != nullptr) << "no dialog is open";
        auto done = std::move (pending);
        pending = nullptr;
        done (chosen);
    }

    bool dialogOpen() const { return pending != nullptr; }

    std::vector<Message> messages;
    std::optional<FileRequest> lastRequest;
    juce::String clipboard;
    std::vector<juce::File> revealed;

private:
    FileCallback pending;
};

// A processor on a fresh preset root with its real editor on the desktop,
// the desktop replaced by FakeDesktop. Rows are chosen by clicking them in
// the open list, scrolled into view as a user would.
class EditorMenuFixture : public ::testing::Test
{
protected:
    // The start-up and menu behaviour depends on QLX_SKIP_USER_DEFAULT: "1"
    // unless a test asks for the factory files.
    EditorMenuFixture() { environment.emplace (sandbox::kSkipVariable, "1"); }

    void useFactoryFiles()
    {
        environment.reset();
        environment.emplace (sandbox::kSkipVariable, std::nullopt);
    }

    void openEditor()
    {
        processor = std::make_unique<DovraneProcessor>();
        editor.reset (dynamic_cast<DovraneEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<OnDesktop> (*editor);
    }

    void closeEditor()
    {
        window.reset();
        editor.reset();
    }

    void TearDown() override
    {
        closeEditor();
        processor.reset();
    }

    DovraneEditor::Parts& parts() { return editor->getParts(); }
    bool menuOpen() { return parts().presetShade.isVisible(); }
    juce::String shownName() { return parts().preset.getButtonText(); }

    void clickPresetButton() { window->click (parts().preset); }

    // The rows of the list: headers as "# text", disabled rows as "(text)".
    std::vector<std::string> rowTexts()
    {
        std::vector<std::string> texts;
        for (const auto& row : parts().presetList.getRows())
            texts.push_back (row.header ? "# " + row.text.toStdString()
                                        : (row.enabled ? row.text : "(" + row.text + ")").toStdString());
        return texts;
    }

    int rowIndex (const juce::String& text)
    {
        const auto& rows = parts().presetList.getRows();
        for (size_t index = 0; index < rows.size(); ++index)
            if (! rows[index].header && rows[index].text == text)
                return (int) index;
        return -1;
    }

    bool rowEnabled (const juce::String& text)
    {
        const int index = rowIndex (text);
        return index >= 0 && parts().presetList.getRows()[(size_t) index].enabled;
    }

    // Opens the menu if needed and clicks the row with this text.
    void choose (const juce::String& text)
    {
        if (! menuOpen())
            clickPresetButton();
        ASSERT_TRUE (menuOpen());
        const int index = rowIndex (text);
        ASSERT_GE (index, 0) << "no row " << text;
        const int top = index * 24;
        parts().presetViewport.setViewPosition (0, juce::jmax (0, top - 24));
        window->click (parts().presetList, { 30, top + 12 });
    }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    float plain (const char* id) { return processor->parameters.getRawParameterValue (id)->load(); }

    void setPlain (const char* id, float value)
    {
        auto* parameter = processor->parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::File userFile (const juce::String& name)
    {
        return root.root().getChildFile ("User").getChildFile (name + ".qlxdovranepreset");
    }

    // A small user preset: a name, a group and one value.
    juce::File writeUserPreset (const juce::String& fileName, const juce::String& name, double inputGainDb,
                                const juce::String& group = "User")
    {
        qlx::PresetDocument document;
        document.name = name;
        document.group = group;
        const auto index = (size_t) qlx::parameterIndex ("input.gain_db");
        document.present[index] = true;
        document.values[index] = inputGainDb;
        const auto file = userFile (fileName);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (qlx::writePreset (document)));
        return file;
    }

    sandbox::TemporaryRoot root;
    std::optional<sandbox::ScopedEnvironment> environment;
    FakeDesktop desktop;
    qlx::PlatformDialogs::ScopedOverride seam{ desktop };
    std::unique_ptr<DovraneProcessor> processor;
    std::unique_ptr<DovraneEditor> editor;
    std::unique_ptr<OnDesktop> window;
};
} // namespace menutest
