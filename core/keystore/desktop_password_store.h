#pragma once
// The desktop's key store (the Secret Service or KWallet, through qtkeychain) as the password
// store, with the file store where no key store runs. Its own library, so that only the front
// ends link the key store; the core and its tests keep the file store.
//
//   installPasswordStore(makeDesktopPasswordStore());   // once, at start-up, on the UI thread
//
// Every call waits for the key store with a local event loop (at most a few seconds), so it is
// made from the user-interface thread, never from the send worker.
#include "core/smtp/password_store.h"

#include <memory>

std::unique_ptr<PasswordStore> makeDesktopPasswordStore();
