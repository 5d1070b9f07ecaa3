#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace quorvel {

class ContextoApuracao;

// "Modo Importar CSV/TXT": the banner and the button "Localizar o arquivo
// csv/txt     " that imports a pipe-separated text file into the stock items
// (the core's user import, with its questions and messages).
class PaginaImportacaoTexto : public QWidget
{
    Q_OBJECT
public:
    explicit PaginaImportacaoTexto(ContextoApuracao &contexto, QWidget *parent = nullptr);

    QLabel *banner() const { return m_banner; }
    QPushButton *btPesquisarArquivoCSV() const { return m_botao; }

    void btPesquisarArquivoCSVClick();

    // Makes the grid page's titles box follow the titles mode.
    std::function<void()> marcaTitulosDescritivos;

Q_SIGNALS:
    void mostrarGrade();

private:
    ContextoApuracao &m_ctx;
    QLabel *m_banner;
    QPushButton *m_botao;
    bool m_ocupado = false;
};

} // namespace quorvel
