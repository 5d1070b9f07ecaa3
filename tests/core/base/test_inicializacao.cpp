/*
 * Tests start-up decisions and side effects. The first-run decision depends on the number of
 * companies, the number of list rows and the install folder. A TORMISEL.exe found in the folder is
 * deleted after a notice. TrimAppMemorySize is shown to process pending events.
 * InteracaoRoteirizada records messages instead of showing dialogs, so texts can be compared
 * exactly.
 */
#include "base/inicializacao.h"
#include "base/memoria.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Texts are compared exactly, so they are kept character for character; the support address passed
// to the decision appears inside.
const QString kPrimeiraExecucao = QString::fromUtf8(
    "Aplicativo em fase inicial de uso!\n\nClique OK para cadastrar os dados gerais da(s) empresa(s) "
    "responsáveis pela apuração do estoque\n\nImportante: leia o arquivo de ajuda antes de recorrer ao "
    "suporte (suporte@exemplo.qx)");
const QString kPastaComEspacos = QString::fromUtf8(
    "A pasta indicada para instalação deste aplicativo foi redefinida com ocorência de espaço(s) no seu "
    "nome. Espaços no nome da pasta implica em erro ao tentar transmitir os arquivos gerados pelo programa "
    "MOXTAVRO, após gerados com essa finalidade.\n\nO aplicativo será fechado para permitir essa manutenção "
    "de correção antes que seja iniciada a sua fase operacional");
const QString kDicaSelecionar = QString::fromUtf8(
    "Dê um duplo clique na linha para selecionar a empresa  para a qual se deseja declarar os dados de "
    "estoque ST");
const QString kDicaCadastrar = "Cadastre os dados da empresa a partir da guia <Cadastro>";

} // namespace

TEST(PrimeiraExecucao, DecisaoPelasEmpresasEPelaPasta)
{
    using A = AcaoPrimeiraExecucao;
    struct Caso { const char *nome; int empresas; int linhas; QString pasta; A acao; QString dica; QString mensagem; };
    // With companies there is no message, and the hint depends on whether the list has rows. With
    // none, a folder containing a space closes the program, except "Program Files (x86)", which is
    // accepted while "Program Files" is not; both separator styles are checked.
    const Caso casos[] = {
        {"com empresas e linhas", 2, 2, "/opt/Meus Programas/", A::Nenhuma, kDicaSelecionar, ""},
        {"com empresas sem linhas", 1, 0, "/opt/q/", A::Nenhuma, kDicaCadastrar, ""},
        {"primeira sem espaco", 0, 0, "/opt/quorvel/", A::AbrirCadastro, kDicaCadastrar, kPrimeiraExecucao},
        {"primeira com espaco", 0, 0, "/home/ana/Meus Programas/App/", A::EncerrarAplicacao, kDicaCadastrar,
         kPastaComEspacos},
        {"windows com espaco", 0, 0, "D:\\Meus Programas\\App\\", A::EncerrarAplicacao, kDicaCadastrar,
         kPastaComEspacos},
        {"program files x86", 0, 0, "C:\\Program Files (x86)\\App\\", A::AbrirCadastro, kDicaCadastrar,
         kPrimeiraExecucao},
        {"program files", 0, 0, "C:\\Program Files\\App\\", A::EncerrarAplicacao, kDicaCadastrar,
         kPastaComEspacos},
    };
    for (const auto &c : casos) {
        const DecisaoPrimeiraExecucao d = DecidePrimeiraExecucao(c.empresas, c.linhas, c.pasta, "suporte@exemplo.qx");
        EXPECT_EQ(d.acao, c.acao) << c.nome;
        EXPECT_EQ(d.dica, c.dica) << c.nome;
        EXPECT_EQ(d.mensagem, c.mensagem) << c.nome;

        InteracaoRoteirizada ui;
        MostraPrimeiraExecucao(d, ui);
        // A message is shown only when the decision carries one.
        EXPECT_EQ(ui.mensagens(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem}) << c.nome;
    }
}

TEST(Tormisel, AvisaEExcluiAVersaoAnterior)
{
    teste::PastaTemporaria tmp;
    const Pastas pastas(tmp.caminho());
    InteracaoRoteirizada ui;
    // With no old program nothing is shown.
    EXPECT_EQ(SubstituiTormisel(pastas, ui), ResultadoTormisel::Ausente);
    EXPECT_TRUE(ui.eventos().isEmpty());

    tmp.escreve("TORMISEL.exe", "MZ");
    // When it exists it is deleted after a notice, then a success message; the file's contents are
    // irrelevant.
    EXPECT_EQ(SubstituiTormisel(pastas, ui), ResultadoTormisel::Excluido);
    EXPECT_FALSE(QFileInfo::exists(tmp.arquivo("TORMISEL.exe")));
    EXPECT_EQ(ui.mensagens(),
              QStringList({QString::fromUtf8(
                               "Prezado usuário,\n\nEste aplicativo, destinado a apurar e enviar informações "
                               "diversas à TAVRO-QX, doravante denominado de \"Quorvel\", instalável pelo "
                               "arquivo <quorvel_instalacao.exe> estará substituindo o antigo TORMISEL, em "
                               "razão de novas funcionalidades nele acrescentadas.\n\nPor esta razão a versão "
                               "anterior será excluída deste diretório, todavia mantendo as bases de "
                               "informações por ele geradas\n\nClique OK para prosseguir"),
                           QString::fromUtf8("Versão anterior TORMISEL.exe excluída com sucesso")}));
    // The text for a failed deletion is checked as a constant only.
    EXPECT_EQ(MensagemTormiselNaoExcluido,
              QString::fromUtf8("Não foi possível remover a versão anterior TORMISEL.exe, provavelmente o "
                                "arquivo está em uso no momento"));
}

TEST(TrimAppMemorySize, ProcessaEventosPendentes)
{
    TrimAppMemorySize(); // without an application object: only the trim

    int argc = 1;
    char nome[] = "teste";
    char *argv[] = {nome, nullptr};
    QCoreApplication app(argc, argv);
    bool executou = false;
    // A zero-delay timer runs only when events are processed, so executou proves the call
    // processed pending events.
    QTimer::singleShot(0, &app, [&] { executou = true; });
    TrimAppMemorySize();
    EXPECT_TRUE(executou);
}
