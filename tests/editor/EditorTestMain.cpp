#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Editor tests open real windows and paint with real fonts, so they run on an
// X display (the test command starts one with xvfb-run) inside JUCE's GUI
// initialisation, as in a host.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
