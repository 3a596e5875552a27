#pragma once

// Sets a parameter to a plain value (dB, Hz, percent, choice index) the way a
// host does: as the normalised float of that value, through the parameter.
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

namespace testing_support
{
inline void setPlain (DovraneProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace testing_support
