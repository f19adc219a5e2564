#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

// txtDisplayBox: gives back exactly the text it was given. CR LF line ends come back as CR LF and an
// LF alone inside a line survives. Positions are in document units, where CR LF counts two.
class DocumentBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DocumentBox(QWidget* parent = nullptr);

    std::u16string documentText() const;
    void setDocumentText(std::u16string_view text);

    // The document file form of the current text; encoded again only after the text changed.
    const std::string& fileBytes();

    qsizetype selStart() const;
    qsizetype selLength() const;
    void setSelStart(qsizetype start);
    void setSelLength(qsizetype length);

signals:
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
