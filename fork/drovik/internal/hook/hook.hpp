#pragma once

// The before-update hooks and the audio suspend/resume callbacks of the run loop.

#include <functional>

#include "internal/core/error.hpp"

namespace drovik::hook {

// Functions that run before every tick's update, in registration order, and
// the audio layer's suspend and resume callbacks. One mutex guards all of it;
// a hook must not call back into this registry.
using Func = std::function<hw::Result<void>()>;

void AppendHookOnBeforeUpdate(Func f);
hw::Result<void> RunBeforeUpdateHooks();

void OnSuspendAudio(Func f);
void OnResumeAudio(Func f);
hw::Result<void> SuspendAudio();
hw::Result<void> ResumeAudio();

// Drops every hook and callback; for tests.
void ResetForTesting();

}  // namespace drovik::hook
