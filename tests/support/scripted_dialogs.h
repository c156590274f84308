#pragma once
// A Dialogs double for handler tests: answers come from a script, and every
// message box and file request shown is recorded.

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "toolkit/dialogs.h"

namespace testing_support {

struct ShownMessage {
  QString text;
  toolkit::MessageKind kind;
  QString title;
  friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

class ScriptedDialogs final : public toolkit::Dialogs {
 public:
  // Answers to message boxes in order; an OK box needs none.
  std::deque<toolkit::Answer> answers;
  // Paths (or nothing, for cancel) the file dialogs return, in order.
  std::deque<std::optional<QString>> files;
  // What open dialogs that take several files at once return, in order.
  std::deque<std::optional<QStringList>> fileLists;
  std::deque<std::optional<icon::Colour>> colours;

  std::vector<ShownMessage> messages;
  std::vector<toolkit::FileRequest> fileRequests;
  // Called when a message box is shown, before it answers; lets a test look
  // at the windows as the user would see them then.
  std::function<void(const ShownMessage&)> onMessage;

  toolkit::Answer messageBox(const QString& text, toolkit::MessageKind kind, const QString& title) override {
    messages.push_back({text, kind, title});
    if (onMessage) onMessage(messages.back());
    if (kind != toolkit::MessageKind::informationYesNo) return toolkit::Answer::ok;
    if (answers.empty()) return toolkit::Answer::no;
    const toolkit::Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::optional<QString> chooseFile(const toolkit::FileRequest& request) override {
    fileRequests.push_back(request);
    return nextOf(files);
  }

  std::optional<QStringList> chooseFiles(const toolkit::FileRequest& request) override {
    fileRequests.push_back(request);
    return nextOf(fileLists);
  }

  std::optional<icon::Colour> chooseColour(icon::Colour) override { return nextOf(colours); }

  std::vector<QString> messageTexts() const {
    std::vector<QString> texts;
    for (const auto& message : messages) texts.push_back(message.text);
    return texts;
  }

 private:
  // The next scripted answer; nothing when it cancels or none is left.
  template <typename Answer>
  static std::optional<Answer> nextOf(std::deque<std::optional<Answer>>& script) {
    if (script.empty()) return std::nullopt;
    const bool cancelled = !script.front();
    const Answer answer = script.front().value_or(Answer());
    script.pop_front();
    if (cancelled) return std::nullopt;
    return answer;
  }
};

}  // namespace testing_support
