/*
 * Passes each statement to query() in order and fills the answer slot of the same index.
 */
#include "server/SqlConnection.h"

namespace server {

std::vector<SqlConnection::Answer> SqlConnection::sendTogether(const std::vector<Sent>& statements) {
    std::vector<Answer> answers(statements.size());
    for (std::size_t i = 0; i < statements.size(); ++i) {
        try {
            answers[i].rows = query(*statements[i].sql, *statements[i].params);
        } catch (...) {
            // Kept for the caller to rethrow, so the statements after it still run.
            answers[i].error = std::current_exception();
        }
    }
    return answers;
}

}  // namespace server
