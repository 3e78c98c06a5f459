// Sends a stored print file, byte for byte, to a print queue as one raw
// document, in blocks, with Pause and Abort between blocks. The spool window
// shows what this sender holds and forwards its buttons here; without a
// window the transfer runs the same way with nobody to press them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/spooler.h"
#include "platform/user_interaction.h"

namespace vz {

// What the spool window shows.
struct SpoolFileView {
    std::string queueName;  // the queue's name as the print system lists it
    std::string fileName;   // without its folder
    std::string sizeText;   // "12.34 Mb"
    std::string sentText;
    int32_t percent = 0;
    bool abortVisible = false;
    bool animationRunning = false;
    bool errorVisible = false;
};

class SpoolFileSender {
public:
    static constexpr std::size_t kBlockSize = 16384;
    static constexpr const char* kDocumentName = "Kestrawyn";

    SpoolFileSender(Spooler& spooler, UserInteraction& ui) : spooler_(spooler), ui_(ui) {}

    // Called whenever the view changed, so a window can repaint.
    std::function<void()> changed;

    // The whole transfer. False when the file could not be opened or read, the
    // queue could not be opened, the document or page not started, or the
    // document not completed; each of those was reported to the user. True when
    // it went through, also when the user stopped it (Abort, or Abort after a
    // write failure).
    bool run(const std::string& file, int32_t printerIndex);

    const SpoolFileView& view() const { return view_; }
    bool running() const { return view_.abortVisible; }

    // The Pause button: while down the transfer waits after the current block.
    void setPaused(bool down);
    bool paused() const { return pauseDown_; }
    // The Abort button: asks "Abort Printing?"; Yes releases Pause and stops
    // the transfer after the current block.
    void requestAbort();
    bool abortRequested() const { return abortMark_; }

    static std::string megabytes(uint64_t bytes);  // "%.2f Mb"

private:
    void show();
    void pump();
    bool unableToPrint(const std::string& text);

    Spooler& spooler_;
    UserInteraction& ui_;
    SpoolFileView view_;
    bool pauseDown_ = false;
    bool abortMark_ = false;
};

}  // namespace vz
