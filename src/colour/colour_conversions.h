// The colour engine's conversions between device RGB, XYZ, L*a*b*, the CIECAM97
// working space and lookup-table coordinates, with the state they depend on: the
// two RGB spaces, the three model instances, media white and black, OutOfGamut.
#pragma once

#include <array>

#include "colour/ciecam97.h"
#include "colour/cie_lab.h"
#include "colour/rgb_space.h"

namespace vz {

// Device lookup-table coordinates, each -1..1.
struct LutCoords {
    double u = 0.0, v = 0.0, w = 0.0;
    bool operator==(const LutCoords&) const = default;
};

// u = ac/180, v = bc/180, w = (J - 50)/50, each clipped to -1..1 (a coordinate
// that is not a number becomes 0, the middle of the table).
LutCoords JabToLutCoords(const Jab& jab);
Jab LutCoordsToJab(const LutCoords& c);

class ColourModels {
public:
    static constexpr Xyz kD50{0.9642, 1.0, 0.8249};
    static constexpr Xyz kDefaultMediaWhite{0.968, 1.0, 0.8867};

    // The state at engine start: the three models with the D50 start-up
    // condition, then InitColourSpaces. The monitor model keeps the start-up
    // condition and the monitor space stays empty until SetMonitorModel.
    ColourModels();

    // Sets the input space, media white (0.968, 1, 0.8867) and black (0, 0, 0)
    // and runs ReinitModels.
    void InitColourSpaces();

    // Rebuilds the input and L*a*b* models, W1, W2 and the input black. Throws
    // ColourAssertion (changing nothing) when a white gives no usable model.
    void ReinitModels();

    // Fills the monitor space and rebuilds the monitor model. Throws
    // ColourAssertion (changing nothing) when the condition gives no model.
    void SetMonitorModel(const Xyz& red, const Xyz& green, const Xyz& blue,
                         const std::array<double, 3>& gamma, const Xyz& white,
                         const Xyz& flareWhite, double la, double flare);

    Jab RgbToJab(const Rgb& rgb) const;
    Jab RgbToJab(int r, int g, int b) const { return RgbToJab(Rgb{r, g, b}); }
    Rgb JabToRgb(const Jab& jab);
    void CorrectBlackChroma(Jab& jab) const;

    Lab XyzToLab(const Xyz& xyz) const;  // relative to the L*a*b* white
    Xyz LabToXyz(const Lab& lab) const;
    Lab RgbToLab(const Rgb& rgb) const;
    Rgb LabToRgb(const Lab& lab);
    Jab LabToJab(const Lab& lab) const;
    Lab JabToLab(const Jab& jab) const;

    LutCoords XyzToLutCoords(const Xyz& xyz) const;
    Xyz LutCoordsToXyz(const LutCoords& c) const;
    void SimulateBlackPoint(LutCoords& c) const;
    Xyz SimulatedLutCoordsToXyz(const LutCoords& c) const;
    Rgb JabToMonitorRgb(const Jab& jab);
    // The colour the device table prints for `jab` as the monitor shows it
    // colorimetrically: its measured XYZ (D50, the media's own white included)
    // adapted to the monitor's white (Bradford), through the monitor's primaries
    // and gammas. The soft proof shows the print with this.
    Rgb JabToProofRgb(const Jab& jab);

    // Set by the XYZ-to-RGB step, never cleared by it; callers clear it before a
    // conversion and test it afterwards.
    bool OutOfGamut = false;

    const RgbSpace& inputSpace() const { return inputSpace_; }
    const RgbSpace& monitorSpace() const { return monitorSpace_; }
    const CiecamModel& inputModel() const { return inputModel_; }
    const CiecamModel& labModel() const { return labModel_; }
    const CiecamModel& monitorModel() const { return monitorModel_; }
    const Xyz& w1() const { return w1_; }
    const Xyz& w2() const { return w2_; }
    const Jab& inputBlack() const { return inputBlack_; }  // (J0, ac0, bc0)

    // The L*a*b* white (the input space's); the soft-proof renders swap it.
    const Xyz& labWhite() const { return inputSpace_.labWhite; }
    void setLabWhite(const Xyz& white);

    // Stored as given; the L*a*b* model takes the white, normalised to Y = 1, at
    // the next ReinitModels. The black is used by the black-point simulation.
    const Xyz& mediaWhite() const { return mediaWhite_; }
    void setMediaWhite(const Xyz& white) { mediaWhite_ = white; }
    const Xyz& mediaBlack() const { return mediaBlack_; }
    void setMediaBlack(const Xyz& black);

private:
    RgbSpace inputSpace_;
    RgbSpace monitorSpace_;
    CiecamModel inputModel_;
    CiecamModel labModel_;
    CiecamModel monitorModel_;
    Xyz w1_, w2_;
    Jab inputBlack_;
    Xyz mediaWhite_ = kDefaultMediaWhite;
    Xyz mediaBlack_;
    LutCoords blackCoords_;  // XyzToLutCoords(media black), kept in step

    void refreshBlackCoords() { blackCoords_ = XyzToLutCoords(mediaBlack_); }
};

}  // namespace vz
