#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>

#include <cstdlib>
#endif

// What a program that opens JUCE windows on a bare X server (xvfb-run: no
// window manager, no desktop session) needs before JUCE connects to it. The
// editor tests and dovrane-snapshot call prepareBareXServer() first thing in
// main; a plug-in's host does the same work for a plug-in.
namespace qlx::snapshot
{
#if JUCE_LINUX || JUCE_BSD
namespace detail
{
// libX11 as JUCE loads it: the same library, so a handler set here is the one
// JUCE's connection uses. Kept loaded for the life of the process.
inline void* x11Library()
{
    static void* const library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    return library;
}

template <typename Function>
Function x11Function (const char* name)
{
    void* library = x11Library();
    return library != nullptr ? reinterpret_cast<Function> (::dlsym (library, name)) : nullptr;
}
} // namespace detail
#endif

// JUCE leaves X errors to the application, as a plug-in's host handles them,
// and Xlib's default handler ends the process. Without a window manager JUCE
// sets some window properties through atoms that do not exist, so a program
// that opens windows there installs the handler JUCE's own standalone
// applications use: errors are ignored. Safe to call more than once.
inline void ignoreXErrors()
{
#if JUCE_LINUX || JUCE_BSD
    static const bool installed = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        auto setHandler = detail::x11Function<SetHandler> ("XSetErrorHandler");
        if (setHandler == nullptr)
            return false;
        setHandler ([] (void*, void*) { return 0; });
        return true;
    }();
    juce::ignoreUnused (installed);
#endif
}

// A bare server has not interned the window-manager atoms that JUCE only
// looks up, and JUCE then names window properties by atom 0 (BadAtom, and
// the focus protocols go missing). This interns them on a connection of its
// own before JUCE connects, and keeps that connection open for the life of
// the process: a server that resets when its last client leaves would forget
// them again. Does nothing without a display. Safe to call more than once.
inline void holdWindowManagerAtoms()
{
#if JUCE_LINUX || JUCE_BSD
    static void* const display = []() -> void*
    {
        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto openDisplay = detail::x11Function<OpenDisplay> ("XOpenDisplay");
        auto internAtom = detail::x11Function<InternAtom> ("XInternAtom");
        if (std::getenv ("DISPLAY") == nullptr || openDisplay == nullptr || internAtom == nullptr)
            return nullptr;
        void* opened = openDisplay (nullptr);
        if (opened == nullptr)
            return nullptr;
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE" })
            internAtom (opened, name, 0);
        return opened;
    }();
    juce::ignoreUnused (display);
#endif
}

// Both of the above; called before JUCE's GUI is initialised.
inline void prepareBareXServer()
{
    holdWindowManagerAtoms();
    ignoreXErrors();
}
} // namespace qlx::snapshot
