#include "BareXServer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Editor tests open real windows and paint with real fonts, so they run on an
// X display (the test command starts one with xvfb-run) inside JUCE's GUI
// initialisation, as in a host. The bare server is made ready before JUCE
// connects to it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    qlx::snapshot::prepareBareXServer();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
