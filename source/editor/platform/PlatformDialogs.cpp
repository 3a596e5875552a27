/*
 * Sends the editor's desktop requests to JUCE's native services and decides which implementation
 * answers them. Callers go through current(), which hands out the replacement `overridden` points
 * at, or else one shared native object. ScopedOverride sets that pointer for its own lifetime and
 * then puts the earlier value back.
 */
#include "editor/platform/PlatformDialogs.h"

namespace qlx
{
namespace
{
// The operating system's message boxes, dialogs, clipboard and file browser.
class NativeDialogs final : public PlatformDialogs
{
public:
    void showMessage (Icon icon, const juce::String& title, const juce::String& text) override
    {
        const auto type =
            icon == Icon::warning ? juce::MessageBoxIconType::WarningIcon : juce::MessageBoxIconType::InfoIcon;
        juce::NativeMessageBox::showMessageBoxAsync (type, title, text, nullptr, nullptr);
    }

    std::shared_ptr<juce::FileChooser> chooseFile (const FileRequest& request, FileCallback done) override
    {
        auto chooser = std::make_shared<juce::FileChooser> (request.title, request.initial, request.pattern);
        const int flags = request.save
                              ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                    juce::FileBrowserComponent::warnAboutOverwriting
                              : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        // The callback does not capture the chooser, so the pointer returned below is what keeps
        // the dialog alive.
        chooser->launchAsync (flags,
                              [done = std::move (done)] (const juce::FileChooser& finished)
                              {
                                  // Calling an empty std::function throws, so a request without a
                                  // callback is let through here.
                                  if (done)
                                      done (finished.getResult());
                              });
        return chooser;
    }

    void copyToClipboard (const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard (text); }

    juce::String clipboardText() override { return juce::SystemClipboard::getTextFromClipboard(); }

    void reveal (const juce::File& file) override { file.revealToUser(); }
};

PlatformDialogs* overridden = nullptr;
} // namespace

PlatformDialogs& PlatformDialogs::current()
{
    static NativeDialogs native;
    return overridden != nullptr ? *overridden : native;
}

// Keeping the earlier pointer lets overrides nest, as long as they end in reverse order. The
// replacement is borrowed and must outlive this object.
PlatformDialogs::ScopedOverride::ScopedOverride (PlatformDialogs& replacement) : previous (overridden)
{
    overridden = &replacement;
}

PlatformDialogs::ScopedOverride::~ScopedOverride()
{
    overridden = previous;
}
} // namespace qlx
