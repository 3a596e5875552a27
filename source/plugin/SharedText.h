#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

// A text that one thread replaces while another reads it, such as the preset
// name that a host's program or state call sets on a thread of its own while
// the editor shows it: every read is a copy taken under a lock, so that no
// reader ever holds the text being replaced. Never for the audio thread.
class SharedText
{
public:
    SharedText (const juce::String& initial) : text (initial) {}

    SharedText (const SharedText&) = delete;
    SharedText& operator= (const SharedText&) = delete;

    SharedText& operator= (const juce::String& newText)
    {
        const std::lock_guard<std::mutex> hold (lock);
        text = newText;
        return *this;
    }

    juce::String get() const
    {
        const std::lock_guard<std::mutex> hold (lock);
        return text;
    }

    operator juce::String() const { return get(); }

    friend bool operator== (const SharedText& a, const juce::String& b) { return a.get() == b; }
    friend bool operator!= (const SharedText& a, const juce::String& b) { return a.get() != b; }

private:
    mutable std::mutex lock;
    juce::String text;
};
