#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace quorvel::teste {

// Runs `acao` with the modal widget the program is about to show, as soon as
// it is up (the widget is found from the event loop, so call this before the
// code that opens the dialog). The wait ends with `contexto`, when given.
void quandoModalAparecer(std::function<void(QWidget *)> acao, QObject *contexto = nullptr);

// Processes events until `condicao` holds or a generous limit passes;
// returns whether it holds.
bool processaAte(const std::function<bool()> &condicao);

// Makes `janela` the active window and waits for it.
bool ativaJanela(QWidget *janela);

} // namespace quorvel::teste
