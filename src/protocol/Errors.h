#pragma once

#include <QCoreApplication>
#include <QString>
#include <exception>

// Every failure the core raises is a MessageError: its message (what the command line
// prints, and what the window shows when it has no headline of its own), and what the
// window shows beneath a headline such as "Ошибка обмена" (UserDetail). A device's refusal
// is not a failure: it comes back as a value (its "Ret").
class MessageError : public std::exception {
public:
    explicit MessageError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    // What the user is told beneath a headline; empty when the headline says it all.
    virtual QString UserDetail() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A value that cannot be converted (a bad address, a non-numeric text, a malformed id).
// Under a headline it is a value the device sent, which the headline says for the user.
class ConversionError : public MessageError {
public:
    using MessageError::MessageError;
    QString UserDetail() const override { return QString(); }
};

// A value the user typed that the device's text cannot take (a quote in a name, an address
// that is not one, a port that is not a number). Raised before anything is sent; its
// message tells the user which value to correct.
class InputError : public ConversionError {
public:
    using ConversionError::ConversionError;
    QString UserDetail() const override { return message(); }
};

// A failed exchange with a device: not connected, a time-out, a closed connection,
// or a reply that breaks the framing. Its message is the network layer's text, for the
// exchange's own log and the command line; the window's "Ошибка обмена" says it for the user.
class ExchangeError : public MessageError {
public:
    using MessageError::MessageError;
    QString UserDetail() const override { return QString(); }
};

// An exchange that ran past its overall deadline: the device kept the line busy (bytes
// trickling in, or packets that are not the reply) without answering in time.
class ExchangeDeadlineError : public ExchangeError {
public:
    ExchangeDeadlineError(QString message, int strayPackets)
        : ExchangeError(std::move(message)), m_strayPackets(strayPackets) {}
    // Packets read and dropped because they were not the reply (or not packets at all).
    int strayPackets() const { return m_strayPackets; }
    QString UserDetail() const override {
        return m_strayPackets > 0
                   ? QCoreApplication::translate(
                         "Exchange", "Устройство присылает пакеты, которые не являются ответом")
                   : QCoreApplication::translate("Exchange", "Ответ устройства не получен вовремя");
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

// A socket the program could not have: a connection that was not made in time or was
// refused, a UDP port that cannot be bound, a datagram that cannot be sent. The message is
// the network layer's reason.
class SocketError : public ExchangeError {
public:
    using ExchangeError::ExchangeError;
};

// A file that cannot be read or written. The message names both: "<path>: <reason>",
// unless a message of its own is given (one that names the file in its own words).
class FileError : public MessageError {
public:
    FileError(const QString& path, const QString& reason)
        : FileError(path, reason, path + QStringLiteral(": ") + reason) {}
    FileError(QString path, QString reason, QString message)
        : MessageError(std::move(message)), m_path(std::move(path)), m_reason(std::move(reason)) {}
    const QString& path() const { return m_path; }
    // The file system's reason ("Permission denied"), or what is wrong with the file.
    const QString& reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// Video that cannot be decoded, drawn or encoded: a codec, a renderer or a picture the
// media libraries refuse.
class MediaError : public MessageError {
public:
    using MessageError::MessageError;
};

// The message of any error: a MessageError's own, otherwise what() as the system gave it.
QString ErrorText(const std::exception& e);

// The message for a file refused for its size before it is read: `what` names the file
// ("Файл таблицы"), sizes in bytes (a size below 0 is not shown).
QString FileTooBigText(const QString& what, const QString& path, qint64 size, qint64 limit);
