// New-user registration: the offer to register or look around, the questionnaire
// that fills the new user's record, the refusal, and the store in USER.DAT.
#pragma once

#include <string>

#include "core/module.h"
#include "entry/entry_call.h"

namespace entry {

// The answers held while the questionnaire runs (the names and the password go
// into the session and the template at once).
struct Application {
  std::string address;
  std::string city;
  std::string state;
  std::string zipCode;
  std::string phone;
  std::string birthDateTyped;
  long invalidCount = 0;
};

// "Do You wish to register now?": no lets the caller look around unregistered,
// yes runs the questionnaire.
[[noreturn]] void RegistrationOffer(core::Module& m, EntryCall& call);
// The questions, the screening and the store.
[[noreturn]] void Questionnaire(core::Module& m, EntryCall& call);
// "Application rejected": the caller defaults again, on as an unregistered caller.
[[noreturn]] void RefuseApplication(core::Module& m, EntryCall& call);
// Writes the template into the first free record and logs the new user on.
[[noreturn]] void StoreNewUser(core::Module& m, EntryCall& call);

}  // namespace entry
