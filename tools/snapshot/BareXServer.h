#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include <dlfcn.h>
#endif

namespace qlx::snapshot
{
// JUCE leaves X errors to the application, as a plug-in's host handles them,
// and Xlib's default handler ends the process. A bare X server without a
// window manager (as under xvfb-run) lacks some of the atoms JUCE asks for
// when it creates a window, so a program that opens windows there installs
// the handler JUCE's own standalone applications use: errors are ignored.
inline void ignoreXErrors()
{
#if JUCE_LINUX
    static const bool installed = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        void* library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr)
            return false;
        auto* setHandler = reinterpret_cast<SetHandler> (::dlsym (library, "XSetErrorHandler"));
        if (setHandler != nullptr)
            setHandler ([] (void*, void*) { return 0; });
        ::dlclose (library);
        return setHandler != nullptr;
    }();
    juce::ignoreUnused (installed);
#endif
}
} // namespace qlx::snapshot
