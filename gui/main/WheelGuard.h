// The mouse wheel over a scrolling panel scrolls the panel: a drop-down list, number box or slider in it takes the
// wheel only while it has the keyboard focus, which the user gives it with a click or Tab.
#pragma once

namespace qorv {

// Sets the rule for every window of the application object; later calls do nothing. Called before the first window
// is made: a control shown before keeps the toolkit's focus policy, so the wheel could still focus it.
void InstallWheelGuard();

} // namespace qorv
