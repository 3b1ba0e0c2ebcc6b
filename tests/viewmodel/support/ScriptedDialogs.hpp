/*
 * Plays the user's part when code under test opens a dialog. Each override first records what it
 * was asked, then takes its answer from the front of its own queue through next(). Since the
 * answer is returned at once, a test fills the queues before the action that asks and reads the
 * records afterwards. Each kind of dialog has its own queue, so order is kept within a kind but
 * not between kinds.
 */
#pragma once
#include <deque>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "viewmodel/ports/Dialogs.hpp"

namespace varkoon::testkit {

// Answers each dialog from a script and records what was asked. An empty
// script answers Cancel, or a cancelled panel.
class ScriptedDialogs final : public Dialogs {
 public:
  struct DiscardQuestion {
    std::string message;
    std::string informativeText;
  };
  struct Confirmation {
    std::string message;
    std::string informativeText;
    std::string action;
  };
  struct SaveRequest {
    std::string proposedName;
    SaveType type;
  };

  std::deque<DiscardChoice> discardAnswers;
  std::deque<bool> confirmAnswers;
  // An entry of nullopt is a scripted cancel, so a test can cancel the first panel and still
  // answer the second.
  std::deque<std::optional<std::filesystem::path>> openAnswers;
  std::deque<std::optional<std::filesystem::path>> saveAnswers;

  std::vector<DiscardQuestion> discardQuestions;
  std::vector<Confirmation> confirmations;
  std::vector<std::vector<FileFilter>> openRequests;
  std::vector<SaveRequest> saveRequests;
  std::deque<std::optional<std::string>> textAnswers;
  std::vector<std::string> textQuestions;  // the initial text offered

  DiscardChoice askToSaveChanges(const std::string& message, const std::string& informativeText) override {
    discardQuestions.push_back({message, informativeText});
    return next(discardAnswers, DiscardChoice::cancel);
  }

  bool confirm(const std::string& message, const std::string& informativeText, const std::string& action) override {
    confirmations.push_back({message, informativeText, action});
    return next(confirmAnswers, false);
  }

  std::optional<std::filesystem::path> chooseFileToOpen(std::span<const FileFilter> filters) override {
    // The span only views the caller's filters, so its elements are copied to be readable after
    // the call.
    openRequests.emplace_back(filters.begin(), filters.end());
    return next(openAnswers, std::optional<std::filesystem::path>());
  }

  std::optional<std::filesystem::path> chooseSaveLocation(const std::string& proposedName,
                                                          SaveType type) override {
    saveRequests.push_back({proposedName, type});
    return next(saveAnswers, std::optional<std::filesystem::path>());
  }

  std::optional<std::string> askForText(const std::string&, const std::string&,
                                        const std::string& initial) override {
    textQuestions.push_back(initial);
    return next(textAnswers, std::optional<std::string>());
  }

  // Counts dialogs asked, including those that fell back to the default answer.
  size_t dialogCount() const {
    return discardQuestions.size() + confirmations.size() + openRequests.size() + saveRequests.size() + textQuestions.size();
  }

 private:
  template <class T>
  static T next(std::deque<T>& script, T fallback) {
    // With confirmAnswers {true, false}, three calls to confirm() give true, false and then the
    // fallback false.
    if (script.empty()) return fallback;
    // Moved out first, because pop_front() destroys the element.
    T answer = std::move(script.front());
    script.pop_front();
    return answer;
  }
};

}  // namespace varkoon::testkit
