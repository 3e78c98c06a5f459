// The "More Info..." popup: a topic of the help text file beside the button
// that asked for it, closed by Escape or when it loses the focus.
#pragma once

#include <QWidget>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/shell.h"
#include "platform/user_interaction.h"
#include "ui/help_topics.h"

class QAbstractButton;
class QLabel;
class QPushButton;
class QTextEdit;

namespace vz {

class HelpPopup final : public QWidget {
public:
    // `manualReader` is the program the "More Information" button runs with
    // the topic's PDF value; empty when none is installed.
    HelpPopup(const HelpTopic& topic, std::string_view topicName, Shell& shell, std::string manualReader,
              QWidget* owner);

    QTextEdit* body() const { return body_; }
    QPushButton* moreInformation() const { return more_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QTextEdit* body_;
    QLabel* key_;
    QPushButton* more_;
    bool wasActivated_ = false;
};

// Shows `topic` of `helpFile` beside `button`: the popup's right edge at the
// button's right edge and its top at the button's top. A topic without a
// Title (or a missing file) gives the message "<topic> not found!" instead,
// and null is returned. The popup deletes itself when it closes.
HelpPopup* ShowHelpPopup(QWidget* button, std::string_view topic, const std::filesystem::path& helpFile,
                         UserInteraction& ui, Shell& shell, const std::string& manualReader = {});

}  // namespace vz
