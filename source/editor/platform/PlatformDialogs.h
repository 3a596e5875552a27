#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qlx
{
// Everything the editor asks of the desktop beyond its own window: message
// boxes, open and save dialogs, the clipboard and the file browser. The
// shipped implementation goes to the operating system through JUCE; tests
// install their own to read every message and to answer dialogs. Message
// thread only.
class PlatformDialogs
{
public:
    enum class Icon
    {
        info,
        warning,
    };

    // One open or save dialog.
    struct FileRequest
    {
        bool save = false;
        juce::String title;
        juce::File initial; // a folder to start in (open) or a proposed file (save)
        juce::String pattern;
    };

    // Receives the chosen file, or an empty juce::File when the user cancelled.
    using FileCallback = std::function<void (const juce::File&)>;

    virtual ~PlatformDialogs() = default;

    // Shows a message without waiting for it to be closed.
    virtual void showMessage (Icon icon, const juce::String& title, const juce::String& text) = 0;

    // Starts a dialog and returns at once; `done` runs later, on the message
    // thread. The returned chooser is the dialog in progress: releasing it
    // closes the dialog without calling `done`. It may be null when the
    // implementation keeps no chooser of its own.
    virtual std::shared_ptr<juce::FileChooser> chooseFile (const FileRequest& request, FileCallback done) = 0;

    virtual void copyToClipboard (const juce::String& text) = 0;
    virtual juce::String clipboardText() = 0;

    // Shows the file or folder in the system's file browser.
    virtual void reveal (const juce::File& file) = 0;

    // The implementation in use: the operating system's unless a
    // ScopedOverride lives.
    static PlatformDialogs& current();

    // Test seam: while one of these lives, current() answers the given
    // implementation. Nothing in the product creates one.
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (PlatformDialogs& replacement);
        ~ScopedOverride();

        ScopedOverride (const ScopedOverride&) = delete;
        ScopedOverride& operator= (const ScopedOverride&) = delete;

    private:
        PlatformDialogs* previous;
    };
};
} // namespace qlx
