#pragma once
#include <cstdint>
#include <string_view>

namespace orvex {

struct Program;

// Answers of a question.
constexpr uint16_t kAnswerCancelled = 0, kAnswerLeft = 1, kAnswerRight = 2;

void ClearMessagePanel(Program& p);
// Two centred lines in the panel, in place of what it showed.
void ShowMessage(Program& p, std::string_view line1, std::string_view line2);
void ShowChoiceButtons(Program& p, std::string_view left, std::string_view right);
// Confines the pointer to the button strip until a left click on a button
// (1 or 2) or a right click (0); then frees the whole screen again.
uint16_t WaitForChoice(Program& p);

// The four questions; each leaves the panel blank.
uint16_t AskSaveAs(Program& p);
uint16_t AskRetry(Program& p);
uint16_t AskSaveCurrent(Program& p);
uint16_t AskFlipOrFlop(Program& p);

}  // namespace orvex
