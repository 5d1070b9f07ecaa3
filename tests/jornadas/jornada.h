#pragma once

// Journeys: the real `quorvel` program on its own virtual X server, driven
// only by real mouse and keyboard events (xdotool, through the XTEST
// extension), the way a person uses it.
//
// A journey is a plain test:
//
//     TEST(Jornada, Exemplo)
//     {
//         Jornada j;                       // X server, fresh data folder
//         j.inicia();                      // quorvel --dir <folder>
//         j.clica(j.espera("btIncluir"));  // waits until shown, clicks its centre
//         j.digita("texto");
//         j.tecla("Return");
//         j.clica(j.esperaTexto("Sim"));   // a button of a message box
//         j.esperaQue([&] { return ...; }, "o que se espera");
//     }
//
// Controls are found by object name (`espera`) or by caption (`esperaTexto`,
// '&' ignored), tabs by caption (`esperaAba`), menu entries by caption
// (`esperaMenu`), item view cells by text (`esperaCelula`). Every wait polls
// the program's test probe until its condition holds, up to a deadline.
// A wait that runs out, or a program that ends while one waits, throws
// FalhaJornada: the test fails with a message that names what was awaited,
// the path of a screenshot taken at that moment, and the end of the
// program's standard error. `confere` does the same for any condition.
// Screenshots land in <build>/jornadas/<Suite>.<Test>/ (not checked in).
//
// There is no window manager: nothing activates a window but the program
// itself and `ativa`. A window the program shows takes the focus, and when it
// closes the program gives the focus back to the window it came from (a
// journey may check that, e.g. through `esperaMensagemFechar`). The main
// window runs its activation steps (tabs reset, first-run message) whenever
// it becomes active again after one of the program's own windows closed.
// `ativa` is still there for what a person does with the window frame, and
// where a journey must not wait (a key pressed while a task runs).

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QTemporaryDir;

namespace quorvel::teste {

class FalhaJornada : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A widget, tab, menu entry or cell as the probe saw it.
struct Controle
{
    QJsonObject dados;
    QString janela; // caption of its window

    QString nome() const { return dados.value(QStringLiteral("nome")).toString(); }
    QString classe() const { return dados.value(QStringLiteral("classe")).toString(); }
    QString texto() const { return dados.value(QStringLiteral("texto")).toString(); }
    bool habilitado() const
    {
        return dados.value(QStringLiteral("habilitado")).toBool(true)
               && dados.value(QStringLiteral("habilitada")).toBool(true);
    }
    bool marcado() const { return dados.value(QStringLiteral("marcado")).toBool(); }
    bool foco() const { return dados.value(QStringLiteral("foco")).toBool(); }
    QRect retangulo() const;
    QPoint centro() const { return retangulo().center(); }
    // Where a person clicks it: the centre, but the box of a check box or
    // radio button (only its box and caption take clicks).
    QPoint pontoDeClique() const;
};

class Jornada
{
public:
    // Starts the X server of this test program (once) and prepares an empty
    // data folder.
    Jornada();
    ~Jornada();
    Jornada(const Jornada &) = delete;
    Jornada &operator=(const Jornada &) = delete;

    QString pastaDados() const;
    QString arquivo(const QString &relativo) const; // path in the data folder
    QString pastaTrabalho() const;                  // a scratch folder beside it
    QString display() const;

    // Starts `quorvel --dir <data folder>` on the X server with the probe on;
    // returns when its main window is shown.
    void inicia(const QStringList &argumentos = {});
    bool rodando() const;
    // SIGKILL, and waits for the process to go.
    void mata();
    // Waits for the program to end by itself; its exit code.
    int esperaFim();
    QString saidaDeErro() const;

    // The probe's picture of the screen: {"janelas": [...], "foco": ...}.
    QJsonObject tela();

    // Finding things on screen, now (no wait). The newest window wins.
    std::optional<Controle> acha(const QString &nome);
    std::optional<Controle> achaTexto(const QString &texto, const QString &classe = QString());
    std::optional<Controle> achaJanela(const QString &titulo);
    std::optional<Controle> achaAba(const QString &texto);
    std::optional<Controle> achaMenu(const QString &texto);
    std::optional<Controle> achaCelula(const QString &nomeDaVista, const QString &texto);
    std::optional<Controle> achaCelula(const QString &nomeDaVista,
                                       const std::function<bool(const QString &)> &aceita);

    // The same, waiting until it is shown (and, for `espera`, enabled).
    Controle espera(const QString &nome);
    Controle esperaTexto(const QString &texto, const QString &classe = QString());
    Controle esperaJanela(const QString &titulo);
    Controle esperaAba(const QString &texto);
    Controle esperaMenu(const QString &texto);
    Controle esperaCelula(const QString &nomeDaVista, const QString &texto);
    // A cell whose text starts with `prefixo`.
    Controle esperaCelulaComecando(const QString &nomeDaVista, const QString &prefixo);
    // Waits until `nome` is no longer shown.
    void esperaSumir(const QString &nome);
    void esperaJanelaSumir(const QString &titulo);
    void esperaQue(const std::function<bool()> &condicao, const QString &oQue);

    // The text of the message box on screen, if one is shown.
    std::optional<QString> mensagem();
    QString esperaMensagem(const QString &oQue);
    // Waits until no message box is shown and the window it came from has
    // the keyboard focus again (the program gives it back by itself).
    void esperaMensagemFechar();

    // Opens a company with a double click on its line in the company list and
    // waits for the Apuração tab. A busy machine may let the two clicks fall
    // too far apart to be one double click: then it double-clicks again.
    void abreEmpresa(const QString &inicioDaLinha);

    // Throws FalhaJornada (with a screenshot) when `condicao` is false.
    void confere(bool condicao, const QString &oQue);

    // Gives the keyboard focus to a top-level window (what a window manager
    // does when one clicks its frame); `inicia` does it for the main window.
    void ativa(const Controle &janela);

    // Real input through the X server.
    void moveMouse(const QPoint &global);
    void clica(const QPoint &global, int botao = 1);
    void clica(const Controle &c) { clica(c.pontoDeClique()); }
    void clicaDuplo(const QPoint &global);
    void clicaDuplo(const Controle &c) { clicaDuplo(c.pontoDeClique()); }
    // xdotool key names, e.g. "Return", "Tab", "alt+Down", "Escape".
    void tecla(const QString &teclas);
    void digita(const QString &texto);

    // Saves a screenshot of the whole X screen; returns its path.
    QString foto(const QString &nome);

    // Fails the journey: message, screenshot and the program's errors.
    [[noreturn]] void falha(const QString &oQue);

private:
    void xdotool(const QStringList &argumentos);
    void separaDoCliqueAnterior(const QPoint &global);
    QJsonObject pedeAoPrograma(const QByteArray &pedido, bool *ok);

    std::unique_ptr<QTemporaryDir> m_pasta;
    std::unique_ptr<QProcess> m_programa;
    QString m_pastaFotos;
    int m_fotos = 0;
    QElapsedTimer m_ultimoClique;
    QPoint m_pontoUltimoClique;
};

} // namespace quorvel::teste
