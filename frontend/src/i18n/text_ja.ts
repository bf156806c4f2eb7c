import { dictionary, KEYS_ONLY_IN_EN_AND_TH } from "./text_en";

export const TEXT_JA = dictionary(
  {
    "common.close": "閉じる",
    "common.cancel": "キャンセル",
    "common.refresh": "更新",
    "common.selected": "件選択",
    "sidebar.finished": "完了",
    "sidebar.noPageLoaded": "ページが読み込まれていません",
    "reader.empty": "URL を貼り付けるか画像をアップロードして、Start を押してください。",
    "reader.visionHint": "次の Retry page、Repair Page、Vision Fix の実行に適用されます。",
    "reader.blocksSelected": "ブロック選択中",
    "upload.help": "画像はアプリのライブラリにコピーされ、翻訳の前に Reader で開かれます。",
    "upload.createNew": "新規作成または下に入力",
    "upload.noFiles": "ファイルが選択されていません。",
    "settings.interfaceLanguageHelp": "メインメニュー、マニュアル、主要なラベルの言語を変更します。",
    "settings.apiKeyPlaceholder": "保存済みのキーを使う場合は空欄のままにします",
    "settings.sourceLanguageHelp": "漫画のページに印刷されている言語を選びます。AI 翻訳の前の OCR が向上します。",
    "settings.ocrTextNoteHelp":
      "OCR がよく間違える点やスキャンレーションの言語を AI に伝えると、誤読された文字ではなく意味に沿って翻訳します。",
    "settings.ocrTextNoteExample": "例：原文は声調記号のないベトナム語で、OCR はキャラクター名をよく読み違えます。",
    "settings.ocrTextNotePlaceholder": "ここに OCR メモを追加",
    "settings.customPromptHelp":
      "キャラクター名、敬称、口調、肩書き、統一したい用語など、この漫画のルールを追加します。",
    "settings.customPromptExample": "例：Academy は魔法学院と訳し、Will は Will のままにする。",
    "settings.customPromptPlaceholder": "作品固有のルールをここに追加",
    "settings.basePromptHelp":
      "毎回使われるメインのプロンプトです。翻訳スタイル全体を変えたいときだけ編集してください。",
    "settings.basePromptExample": "例：タイ語をより丁寧にする、または漫画全体の台詞を短くする。",
    "settings.basePromptPlaceholder": "ここでベースプロンプトを編集",
    "settings.helpTextFitReadable": "Readable：文字が大きく、読みやすさを最優先したいときに便利です。",
    "settings.helpTextFitBalanced": "Balanced：通常の使用におすすめです。",
    "settings.helpTextFitStrict": "Strict：必要に応じて文字を小さくし、吹き出しからのはみ出しを減らします。",
    "settings.helpGroupingOff": "Off：グループ化せずに元の OCR ボックスを使います。",
    "settings.helpGroupingConservative":
      "Conservative：まとめる量を減らして誤結合を防ぎますが、1 つの吹き出しが複数のボックスに分かれることがあります。",
    "settings.helpGroupingBalanced": "Balanced：ほとんどの漫画ページにおすすめです。",
    "settings.helpGroupingAggressive":
      "Aggressive：より多くまとめ、OCR が単語を分割するときに便利ですが、別の吹き出しを結合することがあります。",
    "settings.helpCleanupMode":
      "Cleanup Mode：White Fill は元の文字領域を白く塗り、最も安全です。Text Inpaint は元の文字だけを消そうとします。Bubble Clean は無地の吹き出し向けの控えめなベータ機能で、確信がないときは元に戻します。",
    "settings.helpTextInpaint":
      "Text Inpaint は無地の吹き出しで最もよく機能します。細かい背景ではぼかしや消し残しが出ることがあります。",
    "settings.helpOutlineSize":
      "Outline Size：翻訳文字の縁取りの太さです。0 で縁取りなし、15-25 は白黒漫画に適し、30 以上は暗い場面や細かい場面で役立ちます。",
    "settings.helpOutlineColor":
      "Outline Color：翻訳文字の縁取りの色です。黒い文字が原画の上でも読みやすいよう、通常は白を選びます。",
    "settings.debugBBoxHelp":
      "漫画ページの上に OCR ボックスとグループ化したテキストを描いたデバッグ画像を作成し、検出の問題を確認できます。",
    "settings.debugBBoxExample":
      "例：翻訳が吹き出しからはみ出したり白いボックスが絵を覆ったりする場合は、これを有効にして生成されたデバッグ画像を確認してください。",
    "status.languageSaved": "インターフェース言語を更新しました。",
    "reader.emptyInputGuard": "URL を入力するか、チャプターを開く/アップロードしてください。",
    "reader.visionEnterGuard": "Vision Fix を使う前に、チャプターを開き、実行中の作業を停止してください。",
    "reader.visionApplyGuard": "Apply Vision Fix を押す前に bbox を選択してください。",
    "reader.visionModeOn": "Vision Fix: 直したい吹き出しやテキストをドラッグで囲んでください。",
    "upload.noMangaTitle": "アップロードする前にマンガのタイトルを入力してください。",
    "upload.noChapterTitle": "アップロードする前にチャプターのタイトルを入力してください。",
    "upload.noImageFiles": "アップロードする前に PNG/JPG/WebP の画像ファイルを選択してください。",
    "webImport.noMangaTitle": "インポートする前にマンガのタイトルを入力してください。",
    "webImport.noChapterTitle": "インポートする前にチャプターのタイトルを入力してください。",
    "modelManager.placeholder": "例: gemini-3.1-flash-lite",
    "modelManager.blankName": "追加する前に Gemini モデル名を入力してください。",
    "sidebar.failed": "失敗",
    "progress.completed": "完了",
    "progress.completedWithFailures": "完了（失敗したページあり）",
    "progress.stopped": "停止",
    "progress.interrupted": "中断",
    "library.unfinished": "未完了",
  },
  KEYS_ONLY_IN_EN_AND_TH,
);
