#pragma once

// simrun's versus options, kept apart from the encounter runner:
//   --versus-bot D [--seed S] [--opponent idle|scripted|expert|easiest]
//       one headless match of the bot at difficulty D (1 to 5) against seat 0,
//       printed as one result line;
//   --versus-bot-table
//       the bot at every difficulty against every seat 0 over fixed seeds:
//       wins, draws, losses and the mean waves it survived.

namespace hw::simrun {

// True when argv asks for a versus option; its exit code is in code then.
bool runVersusBotOption(int argc, char** argv, int& code);

}  // namespace hw::simrun
