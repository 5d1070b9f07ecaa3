#!/usr/bin/python3
# Writes the seed corpus of the fuzz targets (corpus/<nome>/): small real
# files of each kind the readers take, built from the test fixtures.
#   python3 fuzz/gera_sementes.py
import hashlib
import io
import os
import shutil
import struct
import zipfile
import zlib

AQUI = os.path.dirname(os.path.abspath(__file__))
DADOS = os.path.join(AQUI, '..', 'tests', 'data')


def grava(alvo, nome, conteudo):
    pasta = os.path.join(AQUI, 'corpus', alvo)
    os.makedirs(pasta, exist_ok=True)
    with open(os.path.join(pasta, nome), 'wb') as f:
        f.write(conteudo)


def le(relativo):
    with open(os.path.join(DADOS, relativo), 'rb') as f:
        return f.read()


# ---- CONFIG.ini
ini = ('[PATH]\r\nPathMOX=C:\\TAVRO\\MOXTAVRO\\\r\nPathImpCSV="C:\\Quorvel\\Arquivos_CSV"\r\n\r\n'
       '[PARAMETROS]\r\nPosListEmp=3\r\nSelecionada=0012345678901\r\nDataTabNCM=05/03/2024\r\n'
       'DataProcessamento=05/03/2024 10:20:30\r\nDirDescomp=\'C:\\Quorvel\\Arquivos_ZIB\'\r\n'
       'CamposEstruturais=1\r\n; comentário\r\n\r\n[bool]\r\nDescTitulo=1\r\n\r\n'
       '[USUARIOS]\r\nMaster=joao\r\nEquipe1=ana\r\nPrefixoEquipe=DEF-\r\n[SUPORTE]\r\nEmail=a@b.c\r\n')
grava('config_ini', 'windows1252.ini', ini.encode('cp1252'))
grava('config_ini', 'utf8_bom.ini', b'\xef\xbb\xbf' + ini.replace('\r\n', '\n').encode('utf-8'))
grava('config_ini', 'secoes_repetidas.ini',
      b'[Parametros]\nSelecionada = 1\n[PARAMETROS]\nSelecionada=2\nsem igual\n=sem chave\n[aberta\n')

# ---- binary table file (see src/core/base/arquivo_tabela.h)
TEXTO, INTEIRO, FLUTUANTE, DATA, HORA, DATAHORA, BOOLEANO = range(1, 8)


def tabela(campos, linhas):
    corpo = struct.pack('<I', len(campos))
    for nome, tipo, tamanho in campos:
        n = nome.encode('utf-8')
        corpo += struct.pack('<BIH', tipo, tamanho, len(n)) + n
    corpo += struct.pack('<Q', len(linhas))
    for linha in linhas:
        for (nome, tipo, _), valor in zip(campos, linha):
            if valor is None:
                corpo += b'\0'
            elif tipo == TEXTO:
                t = valor.encode('utf-8')
                corpo += b'\1' + struct.pack('<I', len(t)) + t
            elif tipo == FLUTUANTE:
                corpo += b'\1' + struct.pack('<d', valor)
            else:
                corpo += b'\1' + struct.pack('<q', valor)
    cabeca = b'QVTAB\r\n\x1a' + struct.pack('<HH', 1, 0)
    total = len(cabeca) + 8 + len(corpo) + 4
    dados = cabeca + struct.pack('<Q', total) + corpo
    return dados + struct.pack('<I', zlib.crc32(dados) & 0xffffffff)


grava('arquivo_tabela', 'ncm.bin', tabela(
    [('CD_NCM', TEXTO, 8), ('DS_NCM', TEXTO, 300), ('DT_INICIO', DATA, 0)],
    [['01012100', 'Reprodutores de raça pura', 2459581], ['22030000', 'Cervejas de malte', None]]))
grava('arquivo_tabela', 'todos_os_tipos.bin', tabela(
    [('DS_TEXTO', TEXTO, 40), ('NR_INTEIRO', INTEIRO, 0), ('VR_REAL', FLUTUANTE, 0), ('DT_DATA', DATA, 0),
     ('HR_HORA', HORA, 0), ('DT_DATAHORA', DATAHORA, 0), ('FL_BOOL', BOOLEANO, 0)],
    [['Açúcar', -7, 10.5, 2460375, 37230000, 1709634030000, 1], [None] * 7]))
grava('arquivo_tabela', 'vazia.bin', tabela([], []))

# ---- ".zib" media
documento = le('media/AE0012345678901_211_RS012345.2023_DR20231231.xml')
grava('zib', 'declaracao.zib', zlib.compress(documento, 9))
grava('zib', 'pequeno.zib', zlib.compress(b'<?xml version="1.0"?><a/>', 9))
grava('zib', 'bloco_guardado.zib', zlib.compress(b'abc' * 10, 0))

# ---- federal nomenclature JSON
grava('nomenclatura_json', 'pequena.json', le('ncm/nomenclatura_pequena.json'))
grava('nomenclatura_json', 'lista.json',
      '[{"Codigo":"0101.21.00","Descricao":"<i>Gallus</i> Fe<sub>2</sub>O<sub>3</sub> &amp; &#x26; &nbsp;x"},'
      ' 5, {"codigo":"22","descricao":"a<b < 5 &lt;i&gt;"}]'.encode('utf-8'))
grava('nomenclatura_json', 'outro_membro.json',
      b'{"Ato":"x","Lista":[{"Codigo":"01","Descricao":"\\u00e1\\n\\t"}],"n":[1.5e3,true,null]}')

# ---- version document
versao = ('<?xml version="1.0" encoding="ISO-8859-1"?>\n<parametros>\n'
          '  <outro_programa><versaoAtual>9.9.9.9</versaoAtual></outro_programa>\n'
          '  <quorvel><arquivoInstalacao>quorvel_instalacao.exe</arquivoInstalacao>'
          '<versaoAtual>3.0.1.7</versaoAtual><mensagemPre>Corrige o cálculo.</mensagemPre>'
          '<exibirMsgPre>S</exibirMsgPre><permitirVersaoAnterior>N</permitirVersaoAnterior>'
          '<sha256ArquivoInstalacao>' + '3f1a' * 16 + '</sha256ArquivoInstalacao></quorvel>\n'
          '</parametros>\n')
grava('documento_versao', 'parametros.xml', versao.encode('latin-1'))
grava('documento_versao', 'com_dtd.xml',
      b'<?xml version="1.0"?><!DOCTYPE p [<!ENTITY e "x">]><p><quorvel>'
      b'<arquivoInstalacao>a&e;.exe</arquivoInstalacao><versaoAtual>1</versaoAtual></quorvel></p>')

# ---- text decoding
grava('codificacao', 'windows1252.txt', 'Açúcar|10,50|€ “aspas”|\r\nLinha 2\r'.encode('cp1252'))
grava('codificacao', 'utf8_bom.txt', b'\xef\xbb\xbf' + 'Descrição|Ação|\n😀\n'.encode('utf-8'))
grava('codificacao', 'indefinidos.txt', bytes([0x81, 0x8d, 0x8f, 0x90, 0x9d, 0xc3, 0x28, 0xed, 0xa0, 0x80]))

# ---- .xlsx: a small workbook with shared texts, styles with a date format,
# inline texts, booleans and a chart sheet; stored (so mutations reach the
# XML) and deflated.
partes = {
    '[Content_Types].xml':
        '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
        'content-types"><Default Extension="xml" ContentType="application/xml"/></Types>',
    '_rels/.rels':
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
        '2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/'
        '2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    'xl/workbook.xml':
        '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/'
        'spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships"><workbookPr date1904="0"/><sheets><sheet name="Itens" sheetId="1" r:id="rId1"/>'
        '<sheet name="Resumo Geral" sheetId="2" r:id="rId2"/><sheet name="Gráfico" sheetId="3" r:id="rId5"/>'
        '</sheets></workbook>',
    'xl/_rels/workbook.xml.rels':
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
        '2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'worksheet" Target="/xl/worksheets/sheet2.xml"/>'
        '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'sharedStrings" Target="sharedStrings.xml"/>'
        '<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'styles" Target="styles.xml"/>'
        '<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'chartsheet" Target="chartsheets/sheet1.xml"/></Relationships>',
    'xl/sharedStrings.xml':
        '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/'
        '2006/main"><si><t>CD_NCM</t></si><si><t>DS_PRODMERC</t></si><si><r><t>Açúcar</t></r><r><t xml:'
        'space="preserve"> cristal_x000D_</t></r><rPh><t>x</t></rPh></si><si><t>DT_ENTRADA</t></si></sst>',
    'xl/styles.xml':
        '<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/'
        'spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy\\ hh:mm"/>'
        '</numFmts><cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/>'
        '<xf numFmtId="4"/></cellXfs><dxfs><dxf><numFmt numFmtId="165" formatCode="0"/></dxf></dxfs>'
        '</styleSheet>',
    'xl/worksheets/sheet1.xml':
        '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/'
        'spreadsheetml/2006/main"><dimension ref="A1:D3"/><sheetData>'
        '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>3</v></c>'
        '<c r="D1" t="inlineStr"><is><t>VR_ICMS</t></is></c></row>'
        '<row r="2"><c r="A2"><v>22030000</v></c><c r="B2" t="s"><v>2</v></c><c r="C2" s="1"><v>45356</v></c>'
        '<c r="D2" s="3"><v>10.5</v></c></row>'
        '<row><c t="b"><v>1</v></c><c t="str"><v>=A1</v></c><c s="2"><v>45356.43090277778</v></c>'
        '<c t="e"><v>#DIV/0!</v></c><c t="d"><v>2024-03-05T10:20:30</v></c></row>'
        '</sheetData></worksheet>',
    'xl/worksheets/sheet2.xml':
        '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/'
        'spreadsheetml/2006/main"><sheetData><row r="3"><c r="C3"><v>-0.1</v></c></row></sheetData>'
        '</worksheet>',
    'xl/chartsheets/sheet1.xml': '<chartsheet/>',
}
for nome, metodo in (('estoque_guardado.xlsx', zipfile.ZIP_STORED), ('estoque.xlsx', zipfile.ZIP_DEFLATED)):
    memoria = io.BytesIO()
    with zipfile.ZipFile(memoria, 'w', metodo) as z:
        for parte, texto in partes.items():
            info = zipfile.ZipInfo(parte, date_time=(2024, 3, 5, 10, 20, 30))
            info.compress_type = metodo
            z.writestr(info, texto.encode('utf-8'))
    grava('planilha_xlsx', nome, memoria.getvalue())

# ---- .xls: the fixture of the reader tests
grava('planilha_xls', 'estoque.xls', le('planilhas/estoque.xls'))
grava('planilha_xls', 'formulas.xls', le('planilhas/formulas.xls'))  # formula results read beside the library

# ---- declaration documents (and the catalogue read-back)
grava('documento_xml', 'declaracao.xml', documento)
for nome in ('AE0012345678901_1500_RS004855.2015_MA032024.xml', 'AE0012345678901_2413_RS004855.2015_MA022024.xml'):
    conteudo = le('view/' + nome)
    if len(conteudo) <= 8192:
        grava('documento_xml', nome, conteudo)
grava('documento_xml', 'com_dtd.xml', b'<?xml version="1.0"?><!DOCTYPE d [<!ENTITY e "x">]><d>&e;</d>')

# ---- the authority's NCM list in XML
grava('lista_ncm_xml', 'lista.xml',
      '<?xml version="1.0" encoding="ISO-8859-1"?>\n<ncms>\n'
      '<ncm><codigo> 01012100 </codigo><descricao>Reprodutores de raça pura</descricao></ncm>\n'
      '<ncm><codigo>22030000</codigo><descricao><![CDATA[Cervejas & malte]]> &amp; &#233;</descricao></ncm>\n'
      '<ncm><descricao>sem código</descricao></ncm></ncms>\n'.encode('latin-1'))

# ---- NCM table from pipe-separated text
grava('tabela_ncm_texto', 'tabela.txt',
      'CD_NCM|DS_NCM|CD_CEST|FL_FEM|\r\n0101.21.00|- Reprodutores de raça pura|0100100|S|\r\n'
      '22030000|Cervejas|||\r\n123|x\r\n'.encode('cp1252'))

# ---- Deep nesting and repetition. The targets run with a 1 MiB stack (see
# scripts/fuzz.sh), so a reader that recurses once per level fails well
# within these depths; a reader that limits nesting refuses them at once.
PROFUNDIDADE = 25000


# Left open: every reader meets the depth before it meets the end.
def aninhado(n=PROFUNDIDADE, nome=b'a', fecha=False):
    return (b'<' + nome + b'>') * n + ((b'</' + nome + b'>') * n if fecha else b'')


# Declarations: deep inside an item's field (the viewer's item reader), inside
# the protocol number (the read-back of the protocol) and below the document
# element; and many items repeating one long description.
campo = b'<ds_prodmerc><![CDATA[A\xe7\xfacar cristal 1 kg]]></ds_prodmerc>'
fundo_item = documento.replace(campo, b'<ds_prodmerc>' + aninhado() + b'</ds_prodmerc>', 1)
fundo_protocolo = documento.replace(b'<numero/>', b'<numero>' + aninhado() + b'</numero>', 1)
fundo_raiz = documento.replace(b'<dados>', b'<dados>' + aninhado(), 1)
inicio_item = documento.index(b'  <registro>')
fim_item = documento.index(b'  </registro>', inicio_item) + len(b'  </registro>\r\n')
item_longo = documento[inicio_item:fim_item].replace(campo, b'<ds_prodmerc>' + b'x' * 4000 + b'</ds_prodmerc>')
repetido = documento[:inicio_item] + item_longo * 200 + documento[fim_item:]
for alvo in ('documento_xml', 'visualizador'):
    grava(alvo, 'aninhado_no_item.xml', fundo_item)
    grava(alvo, 'aninhado_no_protocolo.xml', fundo_protocolo)
    grava(alvo, 'aninhado_na_raiz.xml', fundo_raiz)
    grava(alvo, 'itens_repetidos.xml', repetido)
grava('zib', 'aninhado.zib', zlib.compress(fundo_item, 9))
grava('zib', 'bomba.zib', zlib.compress(b'<arquivo>' + b'<a>x</a>' * (1 << 20), 9))

# The authority's NCM list, as the parser and as the update reads it.
lista = open(os.path.join(AQUI, 'corpus', 'lista_ncm_xml', 'lista.xml'), 'rb').read()
lista_aninhada = lista.replace(b'<codigo>22030000</codigo>', b'<codigo>' + aninhado() + b'</codigo>', 1)
lista_funda = lista.replace(b'<ncms>', b'<ncms>' + aninhado(), 1)
lista_repetida = (b'<?xml version="1.0"?><ncms>'
                  + b''.join(b'<ncm><codigo>%08d</codigo><descricao>%s</descricao></ncm>' % (i, b'y' * 300)
                             for i in range(100))
                  + b'</ncms>')
for alvo in ('lista_ncm_xml', 'atualizacao_ncm_xml'):
    grava(alvo, 'lista.xml', lista)
    grava(alvo, 'aninhado_no_codigo.xml', lista_aninhada)
    grava(alvo, 'aninhado_na_raiz.xml', lista_funda)
    grava(alvo, 'repetida.xml', lista_repetida)

# Federal nomenclature: arrays and objects far deeper than any reader allows.
grava('nomenclatura_json', 'aninhado.json', b'[' * PROFUNDIDADE + b']' * PROFUNDIDADE)
grava('nomenclatura_json', 'objetos_aninhados.json',
      b'{"Nomenclaturas":[{"Codigo":"01","Descricao":' + b'{"a":' * 5000 + b'1' + b'}' * 5000 + b'}]}')

# Version document: the document as published, nested deep, and naming the
# user's own files as the installer. The self-update target takes a first
# byte that says how the server answers (see fuzz_atualizacao_versao.cpp);
# the installer it serves has this SHA-256.
instalador = b'MZ\x90\x00 instalador de teste do Quorvel'
sha_instalador = hashlib.sha256(instalador).hexdigest().encode()


def doc_versao(nome=b'quorvel_instalacao.exe', sha=sha_instalador, mensagem=b'Corrige o c\xe1lculo.'):
    return (b'<?xml version="1.0" encoding="ISO-8859-1"?>\n<parametros><quorvel><arquivoInstalacao>' + nome
            + b'</arquivoInstalacao><versaoAtual>3.0.1.7</versaoAtual><mensagemPre>' + mensagem
            + b'</mensagemPre><exibirMsgPre>S</exibirMsgPre>'
            + (b'<sha256ArquivoInstalacao>' + sha + b'</sha256ArquivoInstalacao>' if sha else b'')
            + b'</quorvel></parametros>\n')


grava('documento_versao', 'aninhado.xml', doc_versao(mensagem=aninhado(fecha=True)))
grava('documento_versao', 'aninhado_na_raiz.xml', b'<parametros>' + aninhado() + b'</parametros>')
SERVE_INSTALADOR, RESPONDE_SIM = 0x08, 0x20
for nome, controle, doc in (
        ('verificado.bin', SERVE_INSTALADOR | RESPONDE_SIM, doc_versao()),
        ('sem_sha.bin', SERVE_INSTALADOR | RESPONDE_SIM, doc_versao(sha=None)),
        ('empresas.bin', SERVE_INSTALADOR | RESPONDE_SIM, doc_versao(nome=b'Empresas.txt', sha=None)),
        ('config.bin', SERVE_INSTALADOR | RESPONDE_SIM, doc_versao(nome=b'CONFIG.ini')),
        ('o_proprio_documento.bin', SERVE_INSTALADOR, doc_versao(nome=b'parametros_Apuracoes_ST.txt')),
        ('sem_tamanho.bin', 1 | SERVE_INSTALADOR | RESPONDE_SIM, doc_versao()),
        ('truncado.bin', 2 | SERVE_INSTALADOR | RESPONDE_SIM, doc_versao()),
        ('erro_http.bin', 3, doc_versao()),
        ('redirecionado.bin', 4 | SERVE_INSTALADOR | RESPONDE_SIM, doc_versao()),
        ('instalador_truncado.bin', 0x10 | SERVE_INSTALADOR | RESPONDE_SIM, doc_versao()),
        ('aninhado.bin', SERVE_INSTALADOR | RESPONDE_SIM, doc_versao(mensagem=aninhado()))):
    grava('atualizacao_versao', nome, bytes([controle]) + doc)

# Installer names: plain ones, the user's files, paths, and line ends.
for i, nome in enumerate((b'quorvel_instalacao.exe', b'Empresas.txt', b'CONFIG.ini', b'..\\..\\x.exe',
                          b'a/../b.exe', b'C:x.exe', b'setup.exe\n', b'setup 2.0.exe', b'\xe1gua.exe')):
    grava('nome_instalador', 'nome%d' % i, nome)

# Workbooks whose one long shared text is referenced by every row of a sheet
# with the stock header of purpose 20, and one nested deep.
cabecalho20 = ['CD_SPED', 'CD_NCM', 'CD_EAN13', 'DS_PRODMERC', 'TP_UNIDADE', 'QT_PRODMERC',
               'VR_ICMS_TOTAL_RESTITUIR', 'VR_FEM']


def celula(col, linha, texto=None, indice=None):
    ref = '%s%d' % (chr(ord('A') + col), linha)
    if indice is not None:
        return '<c r="%s" t="s"><v>%d</v></c>' % (ref, indice)
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, texto)


def planilha_repetida(linhas, tamanho_texto):
    xml = ['<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/'
           'spreadsheetml/2006/main"><sheetData><row r="1">'
           + ''.join(celula(c, 1, t) for c, t in enumerate(cabecalho20)) + '</row>']
    for l in range(2, linhas + 2):
        xml.append('<row r="%d">' % l + ''.join(celula(c, l, indice=0) for c in range(len(cabecalho20)))
                   + '</row>')
    xml.append('</sheetData></worksheet>')
    p = dict(partes)
    p['xl/workbook.xml'] = p['xl/workbook.xml'].replace(
        '<sheet name="Resumo Geral" sheetId="2" r:id="rId2"/><sheet name="Gráfico" sheetId="3" r:id="rId5"/>', '')
    p['xl/sharedStrings.xml'] = ('<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.'
                                 'org/spreadsheetml/2006/main"><si><t>' + 'A' * tamanho_texto + '</t></si></sst>')
    p['xl/worksheets/sheet1.xml'] = ''.join(xml)
    return p


def xlsx(p, metodo=zipfile.ZIP_DEFLATED):
    memoria = io.BytesIO()
    with zipfile.ZipFile(memoria, 'w', metodo) as z:
        for parte, texto in p.items():
            info = zipfile.ZipInfo(parte, date_time=(2024, 3, 5, 10, 20, 30))
            info.compress_type = metodo
            z.writestr(info, texto if isinstance(texto, bytes) else texto.encode('utf-8'))
    return memoria.getvalue()


texto_repetido = xlsx(planilha_repetida(2000, 500000))
p = dict(partes)
p['xl/worksheets/sheet1.xml'] = p['xl/worksheets/sheet1.xml'].encode('utf-8').replace(
    b'<sheetData>', b'<sheetData>' + aninhado(), 1)
planilha_aninhada = xlsx(p)
p = dict(partes)
p['xl/sharedStrings.xml'] = p['xl/sharedStrings.xml'].encode('utf-8').replace(
    b'<si><t>CD_NCM</t></si>', b'<si><t>CD_NCM</t>' + aninhado(nome=b'r') + b'</si>', 1)
textos_aninhados = xlsx(p)
for alvo in ('planilha_xlsx', 'importacao_planilha'):
    grava(alvo, 'texto_compartilhado_repetido.xlsx', texto_repetido)
    grava(alvo, 'aninhada.xlsx', planilha_aninhada)
    grava(alvo, 'textos_aninhados.xlsx', textos_aninhados)
grava('importacao_planilha', 'estoque.xlsx', xlsx(planilha_repetida(3, 20)))
grava('importacao_planilha', 'estoque.xls', le('planilhas/estoque.xls'))
