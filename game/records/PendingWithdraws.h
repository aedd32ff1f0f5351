// Web withdrawals (and refunds of denied withdrawals) that the service has handed
// out but this device has not applied yet, kept in the store beside the ledger of
// applied ones ("PENDING_WITHDRAWS"). The service hands each out once, so whatever
// arrives is written here before any balance is touched, and stays here until it
// has come off (or, for a refund, gone back onto) its balance.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/records/Withdraw.h"

class PendingWithdraws {
  public:
    struct Outcome {
        int applied = 0;  // came off (or went back onto) a balance in this pass
        int already = 0;  // an _id applied or waiting before: not taken twice
        int waiting = 0;  // kept for a later pass (network not listed, balance unreadable)
        int refused = 0;  // not a withdrawal that could ever be applied (no _id, wrong shape)
    };

    // The elements of a substractable reply, each read on its own so one that is
    // malformed does not take the others with it (it is logged and counted in
    // refused). Nothing for a reply that is not a JSON array (null included).
    static std::vector<Withdraw> readReply(std::string_view replyText, int* refused = nullptr);

    // The list as stored; throws engine::Error when it cannot be read, since going
    // on would forget what it holds.
    static std::vector<Withdraw> all();

    // Adds the fresh elements whose _id is neither applied nor waiting, flushes, and
    // then applies every waiting element whose network is listed and whose balance
    // can be read: reduceAmount by its amount (a refund's is negative), its _id into
    // the ledger. One element's failure leaves it waiting and does not stop the
    // others. The new balances, the ledger and the list go in one flush. Throws
    // engine::Error, touching nothing, when the ledger or the list is unreadable.
    static Outcome settle(const std::vector<Withdraw>& fresh);

  private:
    static void store(const std::vector<Withdraw>& list);
};
