/*
 * Carries messages over one session in m_session, which is null until needed and after finish().
 * With a quota above one, a delivery first drops a session that cannot serve it, then opens one if
 * none is left and runs the transaction. Reaching the quota ends the session, as does destruction.
 */
#include "core/smtp/smtp_delivery.h"

SmtpDelivery::SmtpDelivery(SmtpSettings settings, int messagesPerConnection)
    : m_settings(std::move(settings)), m_perConnection(messagesPerConnection) {}

SmtpDelivery::~SmtpDelivery() {
    finish();
}

SmtpResult SmtpDelivery::deliver(const std::string& recipients, const std::string& subject,
                                 const std::string& body, const MessageExtras& extras,
                                 const OutgoingMessage* next) {
    if (m_perConnection <= 1) {
        ++m_connections;
        return deliverMessage(m_settings, recipients, subject, body, extras);
    }
    // The envelope that waits at the server is another message's: it goes with the connection.
    if (m_session && m_session->hasStreamed() &&
        !m_session->streamedFor(recipients, subject, body, extras))
        finish();
    if (m_session && m_session->isOpen() && Clock::now() - m_lastUse > kIdleLimit)
        finish();
    if (!m_session || !m_session->isOpen()) {
        m_session = std::make_unique<SmtpSession>(m_settings);
        // The session keeps pointers to these arguments, so transaction() below must get the same
        // objects to use the text composed early.
        m_session->composeAhead(recipients, subject, body, extras);
        ++m_connections;
        if (SmtpResult r = m_session->open(); !r) {
            m_session.reset();
            return r;
        }
    }
    // The last message of a connection streams nothing: QUIT follows it.
    const bool stream = next != nullptr && m_session->transactions() + 1 < m_perConnection;
    // With a quota of 3, next is passed on for messages one and two, not three.
    SmtpResult r =
        m_session->transaction(recipients, subject, body, extras, stream ? next : nullptr);
    m_lastUse = Clock::now();
    if (r.tooMany || m_session->transactions() >= m_perConnection)
        finish();
    return r;
}

void SmtpDelivery::finish() {
    // abandon() closes the session, so the QUIT below is skipped.
    if (m_session && m_session->hasStreamed())
        m_session->abandon();
    if (m_session && m_session->isOpen())
        (void)m_session->quit();
    m_session.reset();
}
