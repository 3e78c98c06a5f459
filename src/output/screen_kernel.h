// The forms of threshold screening (halftone_kernels.h's screenRow): a dot at a
// time, eight dots at a time with AVX2, and the same with the levels of 64 dots
// looked up at once in AVX-512 registers. All give the same dots; screenRow's
// native path takes the best form the processor has, and a form can be asked
// for by name where the processor has it (the tests take each).
#pragma once

#include <cstdint>

#include "output/halftone_tables.h"

namespace vz {

enum class ScreenForm { Portable, Avx2, Avx512 };

// True when this processor can run the form.
bool screenFormAvailable(ScreenForm form);

// screenRow in the given form, which must be available.
void screenRowAs(ScreenForm form, const LevelSet& set, const NoiseTable& noise, const ThresholdScreen& screen,
                 uint32_t originU, uint32_t originV, int32_t sin, int32_t cos, uint8_t counter, uint8_t* data,
                 int32_t width);

}  // namespace vz
