-- Initial rows of a new data database: the constants row and the code lists.
-- Plain data, run statement by statement in the transaction that creates the file.

-- The constants row that the whole program reads.
INSERT INTO CONST (CONST_ID, NDS0, NDSNOT0, DEFAULTBIC, FILLBIC, BANKPLACEDEVIDER, DEVIDEBANKPLACE, FARELECTRONICAL)
VALUES (1, 'НДС не облагается', 'В т.ч. НДС', '044525000', TRUE, ', ', FALSE, TRUE);

-- Keys already used by the rows below, so that new rows draw the next ones.
INSERT INTO LastKey (KEYNAME, KEYVALUE) VALUES ('CONST_ID', '1');
INSERT INTO LastKey (KEYNAME, KEYVALUE) VALUES ('VP_ID', '4');

-- Field 5: kinds of payment, as written on the form.
INSERT INTO VP (VP_ID, VP) VALUES (1, 'срочно');
INSERT INTO VP (VP_ID, VP) VALUES (2, 'электронно');
INSERT INTO VP (VP_ID, VP) VALUES (3, 'почтой');
INSERT INTO VP (VP_ID, VP) VALUES (4, 'телеграфом');

-- Settlement types of the bank directory (TNP of BNKSEEK), designations as written before a town name.
INSERT INTO TNP (TNP_ID, TNP) VALUES (1, 'г.');
INSERT INTO TNP (TNP_ID, TNP) VALUES (2, 'п.');
INSERT INTO TNP (TNP_ID, TNP) VALUES (3, 'с.');
INSERT INTO TNP (TNP_ID, TNP) VALUES (4, 'пгт');
INSERT INTO TNP (TNP_ID, TNP) VALUES (5, 'ст-ца');
INSERT INTO TNP (TNP_ID, TNP) VALUES (6, 'аул');
INSERT INTO TNP (TNP_ID, TNP) VALUES (7, 'рп');

-- Field 101: status of the compiler of the document.
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('01', 'Налогоплательщик (плательщик сборов, страховых взносов и иных платежей, администрируемых налоговыми органами) - юридическое лицо');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('02', 'Налоговый агент');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('03', 'Организация федеральной почтовой связи, составившая распоряжение о переводе денежных средств по каждому платежу физического лица, за исключением уплаты таможенных платежей');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('04', 'Налоговый орган');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('05', 'Федеральная служба судебных приставов и ее территориальные органы');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('06', 'Участник внешнеэкономической деятельности - юридическое лицо, за исключением получателя международного почтового отправления (за исключением платежей, администрируемых налоговыми органами)');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('07', 'Таможенный орган (за исключением платежей, администрируемых налоговыми органами)');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('08', 'Плательщик - юридическое лицо, индивидуальный предприниматель, нотариус, занимающийся частной практикой, адвокат, учредивший адвокатский кабинет, глава крестьянского (фермерского) хозяйства, осуществляющие перевод денежных средств в уплату платежей в бюджетную систему Российской Федерации (за исключением платежей, администрируемых налоговыми и таможенными органами)');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('13', 'Налогоплательщик (плательщик сборов, страховых взносов и иных платежей, администрируемых налоговыми органами) - физическое лицо, индивидуальный предприниматель, нотариус, занимающийся частной практикой, адвокат, учредивший адвокатский кабинет, глава крестьянского (фермерского) хозяйства');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('15', 'Кредитная организация (филиал кредитной организации), платежный агент, организация федеральной почтовой связи, составившие платежное поручение на общую сумму с реестром на перевод денежных средств, принятых от плательщиков - физических лиц');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('16', 'Участник внешнеэкономической деятельности - физическое лицо (за исключением платежей, администрируемых налоговыми органами)');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('17', 'Участник внешнеэкономической деятельности - индивидуальный предприниматель (за исключением платежей, администрируемых налоговыми органами)');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('19', 'Организации и их филиалы (далее - организации), составившие распоряжение о переводе денежных средств, удержанных из заработной платы (дохода) должника - физического лица в счет погашения задолженности по платежам в бюджетную систему Российской Федерации на основании исполнительного документа, направленного в организацию в установленном порядке (за исключением платежей, администрируемых налоговыми и таможенными органами)');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('20', 'Кредитная организация (филиал кредитной организации), платежный агент, составившие распоряжение о переводе денежных средств по каждому платежу физического лица (за исключением платежей, администрируемых налоговыми и таможенными органами)');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('23', 'Фонд социального страхования Российской Федерации (за исключением платежей, администрируемых налоговыми органами)');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('24', 'Плательщик - физическое лицо, осуществляющее перевод денежных средств в уплату сборов, страховых взносов, администрируемых Фондом социального страхования Российской Федерации, и иных платежей в бюджетную систему Российской Федерации (за исключением платежей, администрируемых налоговыми и таможенными органами)');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('27', 'Кредитные организации (филиалы кредитных организаций), составившие распоряжение о переводе денежных средств, перечисленных из бюджетной системы Российской Федерации, не зачисленных получателю и подлежащих возврату в бюджетную систему Российской Федерации');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('28', 'Участник внешнеэкономической деятельности - получатель международного почтового отправления (за исключением платежей, администрируемых налоговыми органами)');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('29', 'Политическая партия, избирательное объединение, инициативная группа по проведению референдума, кандидат, зарегистрированный кандидат или уполномоченный представитель инициативной группы по проведению референдума, инициативная агитационная группа при перечислении денежных средств в бюджетную систему Российской Федерации со специальных избирательных счетов и специальных счетов фондов референдума (за исключением платежей, администрируемых налоговыми органами)');
INSERT INTO TAXSTATUS (TAXSTATUS_ID, NAME) VALUES ('30', 'Иностранное лицо, не состоящее на учете в налоговых органах Российской Федерации (при уплате платежей, администрируемых таможенными органами)');

-- Field 106: basis of the tax payment.
INSERT INTO TAXBASE (CODE, NAME) VALUES ('ТП', 'Платежи текущего года');
INSERT INTO TAXBASE (CODE, NAME) VALUES ('ЗД', 'Погашение задолженности по истекшим налоговым, расчетным (отчетным) периодам, в том числе добровольное');
INSERT INTO TAXBASE (CODE, NAME) VALUES ('РС', 'Погашение рассроченной задолженности');
INSERT INTO TAXBASE (CODE, NAME) VALUES ('ОТ', 'Погашение отсроченной задолженности');
INSERT INTO TAXBASE (CODE, NAME) VALUES ('РТ', 'Погашение реструктурируемой задолженности');
INSERT INTO TAXBASE (CODE, NAME) VALUES ('ПБ', 'Погашение должником задолженности в ходе процедур, применяемых в деле о банкротстве');
INSERT INTO TAXBASE (CODE, NAME) VALUES ('ИН', 'Погашение инвестиционного налогового кредита');
INSERT INTO TAXBASE (CODE, NAME) VALUES ('ТЛ', 'Погашение учредителем (участником) должника, собственником имущества должника - унитарного предприятия или третьим лицом требований к должнику об уплате обязательных платежей в ходе процедур, применяемых в деле о банкротстве');
INSERT INTO TAXBASE (CODE, NAME) VALUES ('ЗТ', 'Погашение текущей задолженности в ходе процедур, применяемых в деле о банкротстве');
INSERT INTO TAXBASE (CODE, NAME) VALUES ('0', 'Показатель не указывается');

-- Field 110: type of the tax payment.
INSERT INTO TAXPAYMENT (CODE, NAME) VALUES ('НС', 'Уплата налога или сбора');
INSERT INTO TAXPAYMENT (CODE, NAME) VALUES ('ПЛ', 'Уплата платежа');
INSERT INTO TAXPAYMENT (CODE, NAME) VALUES ('ГП', 'Уплата пошлины');
INSERT INTO TAXPAYMENT (CODE, NAME) VALUES ('ВЗ', 'Уплата взноса');
INSERT INTO TAXPAYMENT (CODE, NAME) VALUES ('АВ', 'Уплата аванса или предоплата');
INSERT INTO TAXPAYMENT (CODE, NAME) VALUES ('ПЕ', 'Уплата пени');
INSERT INTO TAXPAYMENT (CODE, NAME) VALUES ('ПЦ', 'Уплата процентов');
INSERT INTO TAXPAYMENT (CODE, NAME) VALUES ('СА', 'Налоговые санкции, установленные Налоговым кодексом РФ');
INSERT INTO TAXPAYMENT (CODE, NAME) VALUES ('АШ', 'Административные штрафы');
INSERT INTO TAXPAYMENT (CODE, NAME) VALUES ('ИШ', 'Иные штрафы, установленные законодательными или иными нормативными актами');
INSERT INTO TAXPAYMENT (CODE, NAME) VALUES ('0', 'Показатель не указывается');

-- Field 107: kinds of tax period with the edit mask of the period (0 a required digit, \ a literal character).
INSERT INTO TAXPERIOD (CODE, NAME, MASK) VALUES ('МС', 'Месячный платеж', 'МС.00.0000;1;_');
INSERT INTO TAXPERIOD (CODE, NAME, MASK) VALUES ('КВ', 'Квартальный платеж', 'КВ.00.0000;1;_');
INSERT INTO TAXPERIOD (CODE, NAME, MASK) VALUES ('ПЛ', 'Полугодовой платеж', 'ПЛ.00.0000;1;_');
INSERT INTO TAXPERIOD (CODE, NAME, MASK) VALUES ('ГД', 'Годовой платеж', 'ГД.\0\0.0000;1;_');
INSERT INTO TAXPERIOD (CODE, NAME, MASK) VALUES ('ДТ', 'Платеж в конкретную дату', '00.00.0000;1;_');
INSERT INTO TAXPERIOD (CODE, NAME, MASK) VALUES ('ТК', 'Код таможенного органа', '00000000;1;_');
INSERT INTO TAXPERIOD (CODE, NAME, MASK) VALUES ('0', 'Показатель не указывается', '\0;1;_');

-- Field 18: kinds of operation (document codes).
INSERT INTO PAYDOC (CODE, NAME) VALUES (1, 'Платежное поручение');
INSERT INTO PAYDOC (CODE, NAME) VALUES (2, 'Платежное требование');
INSERT INTO PAYDOC (CODE, NAME) VALUES (3, 'Денежный чек, расходный кассовый ордер');
INSERT INTO PAYDOC (CODE, NAME) VALUES (4, 'Объявление на взнос наличными, приходный кассовый ордер');
INSERT INTO PAYDOC (CODE, NAME) VALUES (6, 'Инкассовое поручение');
INSERT INTO PAYDOC (CODE, NAME) VALUES (8, 'Аккредитив');
INSERT INTO PAYDOC (CODE, NAME) VALUES (9, 'Мемориальный ордер');
INSERT INTO PAYDOC (CODE, NAME) VALUES (16, 'Платежный ордер');
INSERT INTO PAYDOC (CODE, NAME) VALUES (17, 'Банковский ордер');

-- Field 21: payment priority.
INSERT INTO PAYORD (CODE, NAME) VALUES (1, 'Возмещение вреда жизни и здоровью, алименты');
INSERT INTO PAYORD (CODE, NAME) VALUES (2, 'Выходные пособия, оплата труда по исп. документам');
INSERT INTO PAYORD (CODE, NAME) VALUES (3, 'Оплата труда; поручения налоговых органов');
INSERT INTO PAYORD (CODE, NAME) VALUES (4, 'Другие денежные требования по исп. документам');
INSERT INTO PAYORD (CODE, NAME) VALUES (5, 'Прочие платежи в календарной очередности');

-- Kinds of settlement participant (PZN of BNKSEEK), from the directory's participant table.
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (0, 'ГУ/О', 'Главное управление/Отделение (НБ)');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (10, 'РКЦ', 'Расчетно-кассовый центр');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (11, 'ПРС', 'Подразделение расчетн. сети Банка России');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (12, 'ОНБ', 'Отделение (НБ), не ведущее баланс');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (20, 'Б', 'Банк');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (21, 'КБ', 'Коммерческий банк');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (22, 'СБ', 'Сбербанк России');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (23, 'АКБ', 'Акционерный коммерческий банк');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (24, 'ЧКБ', 'Частный коммерческий банк');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (25, 'КОПБ', 'Кооперативный банк');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (26, 'АПБ', 'АКБ "АгроПромБанк" и его регион.филиалы');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (30, 'ФБ', 'Филиал банка');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (31, 'ФКБ', 'Филиал коммерческого банка');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (32, 'ФСБ', 'Филиал Сбербанка');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (33, 'ФАКБ', 'Филиал акционерного коммерческого банка');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (34, 'ФЧКБ', 'Филиал частного коммерческого банка');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (35, 'ФКОБ', 'Филиал кооперативного банка');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (36, 'Отд.', 'Отделение "АгроПромБанка"');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (37, 'ТУСБ', 'Территориальные управления Сбербанка');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (40, 'ПУ', 'Полевое учреждение Банка России');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (50, 'МРХ', 'Межрегиональное хранилище');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (70, 'НКО', 'НКО (расчетные,орг-ции инкассации и др.)');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (71, 'КЛ', 'Клиринговое учреждение');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (72, 'ОРЦБ', 'Расчетный центр ОРЦБ');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (73, 'НДКО', 'НКО, осущ. депозитно-кредитные операции');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (74, 'ФНКО', 'Филиал НКО');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (75, 'ФДКО', 'Филиал НДКО');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (76, 'ФРП', 'Филиал расчетного центра ОРЦБ');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (80, 'ОНК', 'Организация, не являющаяся кредитной');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (90, 'ЛИКВ', 'Ликвидационная комиссия (ликвидатор)');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (91, 'КУПР', 'Конкурсный управляющий');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (98, 'ИСКЛ', 'Начат процесс ликвидации');
INSERT INTO PARTICIPIANT (CODE, SHORTNAME, NAME) VALUES (99, 'ОТЗВ', 'Огр.расх.опер. по приказу об отз.лиценз.');
