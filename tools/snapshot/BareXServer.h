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
    static bool installed = false;
    if (installed)
        return;
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    void* library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return;
    if (auto* setHandler = reinterpret_cast<SetHandler> (::dlsym (library, "XSetErrorHandler")))
    {
        setHandler ([] (void*, void*) { return 0; });
        installed = true;
    }
    ::dlclose (library);
#endif
}
} // namespace qlx::snapshot
