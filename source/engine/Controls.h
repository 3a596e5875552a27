#pragma once

#include "engine/Choices.h"

#include <array>
#include <cstdint>

namespace qlx
{

// Settings of one of the four parallel bands, as plain values.
struct BandControl
{
    BandKind kind = BandKind::low;
    double amount = 0.0; // 0..1, 0 switches the band off
    bool boost = true;   // the contour band is always a boost
    double freqHz = 1000.0;
    double bandwidth = 0.5;
    double msPct = 0.0;     // -100 mid only .. +100 side only
    double offsetOct = 0.0; // spreads the mid and side versions apart
};

// Every setting the engine uses, handed to it once per block. A
// default-constructed record is the neutral setting.
struct Controls
{
    bool bypass = false;
    double inputGainDb = 0.0;
    double transformerPct = 0.0;
    std::array<BandControl, 4> bands{ BandControl{ BandKind::low, 0.0, true, 58.0, 0.71, 0.0, 0.0 },
                                      BandControl{ BandKind::contour, 0.0, true, 1200.0, 0.61, 0.0, 0.0 },
                                      BandControl{ BandKind::mid, 0.0, true, 640.0, 0.5, 0.0, 0.0 },
                                      BandControl{ BandKind::high, 0.0, true, 15000.0, 0.71, 0.0, 0.0 } };
    double hpfPosition = 0.0;
    bool hpfSteep = false;
    double lpfPosition = 1.0;
    bool lpfSteep = false;
    double driveAmountPct = 0.0;
    double driveFocusPct = 0.0;
    double tiltDb = 0.0;
    double outputGainDb = 0.0;
    std::int32_t variationChannel = 1;
    double variationAmountPct = 0.0;
    bool variationAnalog = true;
    double monoPosition = 0.0;
    double widthPct = 0.0;
    MonitorMode monitorMode = MonitorMode::normal;
    double gainMatchDb = 0.0;
    bool bandSaturation = true;
};

// One-pole step of a plain value towards its target; lands exactly on the
// target once within 1e-8 so that coefficient caches see a settled value.
// A non-finite target leaves the value alone.
double glideLinear (double value, double target, double alpha) noexcept;

// The same step on a logarithmic axis, for frequencies: a sweep moves at a
// constant rate in octaves. Lands exactly within 1e-4 Hz.
double glideGeometric (double value, double target, double alpha) noexcept;

// Moves one band, or every field of a record, one glide step towards the target.
// Switches (bypass, slopes, boost, monitor, ...) jump.
void approachBand (BandControl& current, const BandControl& target, double alpha) noexcept;
void approachControls (Controls& current, const Controls& target, double alpha) noexcept;

// True when the two records sound the same: bypass, monitoring, gain match and
// the bands' kinds are not compared. Exact comparison; NaN counts as different.
bool sameTonal (const Controls& a, const Controls& b) noexcept;

// On/off rules of the stages that a setting switches on or off. The positions
// come from 32-bit float parameters and are compared in that precision, so
// that a position the host shows as "20.0 Hz" or "20.00 kHz" (0.02, 0.98)
// runs engaged in the engine, the response model and the texts alike.
bool highPassEngaged (double position) noexcept;  // 0.02 and above
bool lowPassEngaged (double position) noexcept;   // 0.98 and below
bool monoBelowEngaged (double position) noexcept; // 0.02 and above

// The tilt stage runs, and counts as colouring, above 1e-4 dB either way.
bool tiltEngaged (double tiltDb) noexcept;

// True when any stage that colours the sound is engaged; the listening trim
// then adds 0.1 dB so that an engaged stage is not judged louder-is-better.
bool colouringEngaged (const Controls& c) noexcept;

} // namespace qlx
