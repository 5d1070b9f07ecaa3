#include "media/envio_midias.h"

#include "app/config_ini.h"
#include "media/compressao.h"
#include "media/documento_xml.h"
#include "util/fun_string.h"
#include "util/gravacao_segura.h"
#include "util/mensagens_sistema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace quorvel {

const QString ProgramaMOXTAVRO = QStringLiteral("MoxTavro.exe");

namespace {

bool ehSeparador(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

QString comSeparador(const QString &pasta)
{
    if (pasta.isEmpty() || ehSeparador(pasta.back()))
        return pasta;
    return pasta + QDir::separator();
}

QString nativo(const QString &caminho)
{
    return QDir::toNativeSeparators(caminho);
}

// A media file name as the table holds it: a plain name, never a path.
bool nomeSimples(const QString &nome)
{
    return !nome.isEmpty() && !nome.contains(QLatin1Char('/')) && !nome.contains(QLatin1Char('\\'))
           && nome != QLatin1String(".") && nome != QLatin1String("..");
}

QByteArray leArquivo(const QString &caminho, qint64 limite)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroMidia(QStringLiteral("Não foi possível ler o arquivo ") + nativo(caminho) + QStringLiteral(": ")
                        + DescricaoErroArquivo(f));
    if (f.size() > limite)
        throw ErroDocumentoXml(QStringLiteral("Documento recusado: tamanho acima do limite de ")
                               + QString::number(limite) + QStringLiteral(" bytes"));
    return f.readAll();
}

} // namespace

QString RetornaPastaMOX(const QString &armazenado, const QString &pastaPadrao)
{
    const QString padrao = comSeparador(pastaPadrao);
    if (QFileInfo(padrao + ProgramaMOXTAVRO).isFile())
        return padrao;
    const QString valor = armazenado.trimmed().isEmpty() ? padrao : armazenado.trimmed();
    qsizetype barra = valor.size() - 1;
    while (barra >= 0 && !ehSeparador(valor.at(barra)))
        --barra;
    const QString ultimo = valor.mid(barra + 1);
    if (ultimo.contains(QLatin1Char('.')) && !ultimo.endsWith(QLatin1Char('.')))
        return valor.left(barra + 1);
    return comSeparador(valor);
}

QStringList PreparaDocumentosParaEnvio(Tabela &midias, const Pastas &pastas, Interacao &interacao)
{
    QStringList antigos;
    ListarArquivos(pastas.DirXML() + QStringLiteral("/AE*.xml"), antigos);
    for (const QString &e : std::as_const(antigos))
        QFile::remove(pastas.DirXML() + QLatin1Char('/') + NomeDaEntrada(e));

    QStringList documentos;
    const int campoEnviar = midias.indiceCampo(QStringLiteral("FL_ENVIAR"));
    const int campoNome = midias.indiceCampo(QStringLiteral("NM_ARQUIVO"));
    for (int i = 0; i < midias.quantidade(); ++i) {
        const Registro linha = midias.registro(i);
        if (linha.texto(campoEnviar) != QLatin1String("S"))
            continue;
        const QString nome = linha.texto(campoNome);
        if (!nomeSimples(nome))
            continue;
        const QString base = QFileInfo(nome).completeBaseName();
        const QString zib = pastas.DirZIB() + QLatin1Char('/') + base + QStringLiteral(".zib");
        const QString xml = pastas.DirXML() + QLatin1Char('/') + base + QStringLiteral(".xml");
        try {
            Descomprimir(zib, xml);
            const QByteArray dados = leArquivo(xml, LimiteDescompressaoPadrao);
            const QString md5 = QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Md5).toHex());
            const auto selado = ComVerificadorIntegridade(dados, md5);
            QString erro;
            if (selado && !gravaArquivoSeguro(xml, *selado, &erro))
                throw ErroMidia(erro);
        } catch (const ErroDocumentoXml &e) {
            // Not handed to the transmitter, and not left in the folder the
            // read-back goes through.
            QFile::remove(xml);
            interacao.mensagem(e.mensagem() + QStringLiteral("\n") + QStringLiteral("Arquivo: ") + nome,
                               QString(), TipoMensagem::Erro);
            continue;
        } catch (const ErroMidia &e) {
            QFile::remove(xml);
            interacao.mensagem(QStringLiteral("Ocorreu o seguinte erro: ") + e.mensagem(), QString(),
                               TipoMensagem::Erro);
            continue;
        }
        documentos << QFileInfo(xml).absoluteFilePath();
    }
    return documentos;
}

bool ExecutaTransmissor(const QString &pastaMox, const QStringList &documentos,
                        const std::function<void()> &aoAguardar, QString *erro)
{
    QProcess processo;
    processo.setProgram(comSeparador(pastaMox) + ProgramaMOXTAVRO);
    QStringList argumentos;
    for (const QString &d : documentos)
        argumentos << nativo(d);
    processo.setArguments(argumentos);
    processo.setWorkingDirectory(QDir::rootPath());
    // Its output is never held in a pipe that could fill up while nobody
    // reads it: its messages pass through to standard error, the rest is
    // dropped.
    processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo.setStandardOutputFile(QProcess::nullDevice());
    processo.start();
    if (!processo.waitForStarted(-1)) {
        if (erro)
            *erro = DescricaoErroProcesso(processo);
        return false;
    }
    processo.closeWriteChannel();
    while (processo.state() != QProcess::NotRunning) {
        if (processo.waitForFinished(100))
            break;
        if (aoAguardar)
            aoAguardar();
    }
    return true;
}

ResultadoEnvio EnviaMidiasSelecionadas(Tabela &midias, CatalogoMidias &catalogo, const Pastas &pastas,
                                       Interacao &interacao, const OpcoesEnvio &opcoes)
{
    ResultadoEnvio r;
    const bool redeFazendaria = opcoes.identidade.dominio == DominioInterno
                                && opcoes.identidade.usuario.contains(QLatin1Char('.'));
    r.confirmado = redeFazendaria
                       ? interacao.confirma(QStringLiteral("Esta transmissão está sendo proposta no ambiente da rede "
                                                           "fazendária, presumidamente atendendo a um propósito de "
                                                           "teste de transmissão!\n\n Deseja continuar mesmo assim?"),
                                            QStringLiteral("Transmissor MOXTAVRO"), Botao::Nao)
                       : interacao.confirma(QStringLiteral("Confirma transmissão dos arquivos selecionados?"),
                                            QStringLiteral("Transmissão-TAVRO"), Botao::Nao);
    if (!r.confirmado)
        return r;

    const Marcador atual = midias.marcador();
    midias.desabilitaControles();
    const auto fim = [&] {
        if (atual >= 0)
            midias.vaiParaMarcador(atual);
        midias.habilitaControles();
    };

    const QString pasta = RetornaPastaMOX(opcoes.pathMoxArmazenado, opcoes.pastaPadrao);
    if (!QFileInfo(pasta).isDir()) {
        interacao.mensagem(QStringLiteral("Diretório ( ") + nativo(pasta)
                               + QStringLiteral(" ) de instalação do MOXTAVRO não foi encontrado!") + QStringLiteral("\n")
                               + QStringLiteral("Consultar o manual para correção do problema."),
                           QString(), TipoMensagem::Erro);
        fim();
        return r;
    }
    if (!QFileInfo(pasta + ProgramaMOXTAVRO).isFile()) {
        const Botao b = interacao.pergunta(
            QStringLiteral("Transmissor MOXTAVRO não encontrado no local de instalação indicado (") + nativo(pasta)
                + QStringLiteral(")") + QStringLiteral("\n\n")
                + QStringLiteral("Caso ainda não o tenha instalado neste equipamento acesse o sítio da TAVRO para "
                                 "instalação")
                + QStringLiteral("\n\n") + QStringLiteral("Deseja para fazer o download do programa instalador?"),
            QStringLiteral("Transmissor MOXTAVRO"), {Botao::Sim, Botao::Nao}, Botao::Sim);
        if (b == Botao::Sim && opcoes.acessaPaginaMOXTAVRO)
            opcoes.acessaPaginaMOXTAVRO();
        fim();
        return r;
    }

    r.documentos = PreparaDocumentosParaEnvio(midias, pastas, interacao);
    if (r.documentos.isEmpty()) {
        // Nothing left to hand over (every marked file was refused above).
        fim();
        return r;
    }
    QString erro;
    if (!ExecutaTransmissor(pasta, r.documentos, opcoes.aoAguardar, &erro)) {
        interacao.mensagem(QStringLiteral("Ocorreu o seguinte erro: ") + erro, QString(), TipoMensagem::Erro);
        fim();
        return r;
    }
    r.transmissorIniciado = true;
    r.transmitidos = AtualizaTransmissoes(midias, catalogo, pastas, interacao);
    fim();
    return r;
}

bool DefineLocalMOXTAVRO(ConfigIni &config, Interacao &interacao, const EntradaTexto &pedeTexto)
{
    interacao.mensagem(QStringLiteral("Use esta opção para informar o local de instalação do MOXTAVRO, caso o tenha "
                                      "instalado em local diferente de C:\\TAVRO\\MOXTAVRO\\.\n\nVeja arquivo de "
                                      "ajuda para mais detalhes"));
    for (;;) {
        const auto digitado = pedeTexto(QStringLiteral("Informe o local de instalação do MOXTAVRO"),
                                        QStringLiteral("Local MOXTAVRO"), config.PathMOX());
        if (!digitado)
            return false;
        const QString pasta = comSeparador(digitado->trimmed());
        if (pasta.isEmpty() || !QFileInfo(pasta).isDir()) {
            interacao.mensagem(QStringLiteral("Diretório não existe!"), QString(), TipoMensagem::Aviso);
            continue;
        }
        if (!QFileInfo(pasta + ProgramaMOXTAVRO).isFile()) {
            interacao.mensagem(QStringLiteral("Programa Transmissor não encontrado no diretório informado!"),
                               QString(), TipoMensagem::Aviso);
            continue;
        }
        if (!interacao.confirma(QStringLiteral("Confirma diretório de instalação do MOXTAVRO?"),
                                QStringLiteral("MOXTAVRO"), Botao::Sim))
            continue;
        QString erro;
        if (!config.gravaPathMOX(pasta, &erro)) {
            interacao.mensagem(erro, QString(), TipoMensagem::Erro);
            return false;
        }
        return true;
    }
}

} // namespace quorvel
