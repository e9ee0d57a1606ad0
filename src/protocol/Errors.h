#pragma once

#include <QString>
#include <exception>

// An error that carries a message for the user.
class MessageError : public std::exception {
public:
    explicit MessageError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A value that cannot be converted (a bad address, a non-numeric text, a malformed id).
class ConversionError : public MessageError {
public:
    using MessageError::MessageError;
};

// A value the user typed that the device's text cannot take (a quote in a name, an address
// that is not one, a port that is not a number). Raised before anything is sent.
class InputError : public ConversionError {
public:
    using ConversionError::ConversionError;
};

// A failed exchange with a device: not connected, a time-out, a closed connection,
// or a reply that breaks the framing.
class ExchangeError : public MessageError {
public:
    using MessageError::MessageError;
};

// An exchange that ran past its overall deadline: the device kept the line busy (bytes
// trickling in, or packets that are not the reply) without answering in time.
class ExchangeDeadlineError : public ExchangeError {
public:
    ExchangeDeadlineError(QString message, int strayPackets)
        : ExchangeError(std::move(message)), m_strayPackets(strayPackets) {}
    // Packets read and dropped because they were not the reply (or not packets at all).
    int strayPackets() const { return m_strayPackets; }
    // What the user is told beside "Ошибка обмена".
    QString UserDetail() const {
        return m_strayPackets > 0
                   ? QStringLiteral("Устройство присылает пакеты, которые не являются ответом")
                   : QStringLiteral("Ответ устройства не получен вовремя");
    }

private:
    int m_strayPackets;
};

// A worker thread was asked to stop (QThread::requestInterruption) while it waited on a
// connection: the wait ended early. Nothing to tell anyone: the thread is ending.
class ExchangeStopped : public ExchangeError {
public:
    ExchangeStopped() : ExchangeError(QStringLiteral("Stopped")) {}
};

// The text of whichever of the two errors was raised, for catch blocks that treat them alike.
QString ErrorText(const std::exception& e);

// The message for a file refused for its size before it is read: `what` names the file
// ("Файл таблицы"), sizes in bytes (a size below 0 is not shown).
QString FileTooBigText(const QString& what, const QString& path, qint64 size, qint64 limit);
