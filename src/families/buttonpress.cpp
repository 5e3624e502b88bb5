#include "families/buttonpress.h"

#include "devices/taskexec.h"
#include "families/panel.h"

TPressOutcome PressForOutcome(TPanelButton& button) {
  // Every task sets a result; one no task touched keeps this mark.
  constexpr auto NoTask = static_cast<TTaskResult>(0xFF);
  TTaskForm& task = TaskForm();
  task.TaskResult = NoTask;
  task.ErrorCount = 0;
  if (!button.Click()) {
    task.TaskResult = trSuccess;
    return TPressOutcome::NotPressed;
  }
  if (task.TaskResult == NoTask) {
    // A handler that reported errors without a task still failed.
    const bool errors = task.ErrorCount > 0;
    task.TaskResult = errors ? trDevError : trSuccess;
    return errors ? TPressOutcome::Failed : TPressOutcome::NothingRan;
  }
  return task.TaskResult == trSuccess && task.ErrorCount == 0 ? TPressOutcome::Succeeded
                                                              : TPressOutcome::Failed;
}
